// Reading a decimal number from a stored or replied text.
#pragma once

#include <cstdint>
#include <string_view>

namespace orbiton {

// The number at the start of text as atoi reads it (white space, an optional
// sign, digits), saturated to the 32-bit range instead of overflowing.
int32_t parseDecimal(std::string_view text);

}  // namespace orbiton
