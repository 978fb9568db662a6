#include "settings/config_model.h"

namespace orbiton {

const char* gestureKindName(GestureKind kind) {
    static const char* const names[kGestureKindCount] = {"D0R", "D0L", "D1R", "D1L", "D2R", "D2L"};
    if (kind < 0 || kind >= kGestureKindCount) return "";
    return names[kind];
}

int32_t timeoutTicksFor(int32_t timeoutMs, int32_t tickMs) {
    if (tickMs < 1) tickMs = 1;  // guarded by the load; never divide by zero here either
    const int32_t ticks = timeoutMs / tickMs;
    return ticks < 4 ? 6 : ticks;
}

}  // namespace orbiton
