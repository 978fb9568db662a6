#include "host/win32/code_page.h"

#include <cstring>

namespace orbiton {

namespace {

// Plain conversions: unmapped bytes become the code page's default
// character, and characters code page 932 lacks its best fit or "?", as
// the ANSI calls do on a Japanese system.
int toWide(const char* bytes, size_t count, wchar_t* out, size_t room) {
    if (count == 0) return 0;
    return MultiByteToWideChar(kProgramCodePage, 0, bytes, static_cast<int>(count), out, static_cast<int>(room));
}

int toBytes(const wchar_t* text, size_t units, char* out, size_t room) {
    if (units == 0) return 0;
    return WideCharToMultiByte(kProgramCodePage, 0, text, static_cast<int>(units), out, static_cast<int>(room), nullptr,
                               nullptr);
}

bool isLeadByte(char b) { return IsDBCSLeadByteEx(kProgramCodePage, static_cast<BYTE>(b)) != 0; }

}  // namespace

size_t wideLength(const wchar_t* text) {
    size_t n = 0;
    if (text != nullptr)
        while (text[n] != 0) ++n;
    return n;
}

WideText::WideText(const char* text) {
    if (IS_INTRESOURCE(text)) {
        pointer = reinterpret_cast<wchar_t*>(const_cast<char*>(text));
        return;
    }
    convert(text, std::strlen(text));
}

WideText::WideText(const char* bytes, size_t count) {
    if (bytes != nullptr) convert(bytes, count);
}

void WideText::convert(const char* bytes, size_t count) {
    const int needed = toWide(bytes, count, nullptr, 0);
    if (!buffer.reserve(static_cast<size_t>(needed) + 1)) return;
    units = static_cast<size_t>(toWide(bytes, count, buffer.data(), buffer.capacity()));
    buffer.data()[units] = 0;
    pointer = buffer.data();
}

bool registryDataToWide(const char* bytes, size_t count, SmallBuffer<wchar_t, 128>& out, size_t& units) {
    units = 0;
    // At most one unit a byte, and one more after them.
    if (!out.reserve(count + 1)) return false;
    wchar_t* to = out.data();
    size_t runStart = 0;
    size_t i = 0;
    while (i < count) {
        if (!isLeadByte(bytes[i])) {
            ++i;
            continue;
        }
        const bool last = i + 1 == count;
        if (!last && bytes[i + 1] != '\0') {
            i += 2;
            continue;
        }
        // The run before it as it is; then a lead byte and its NUL as one
        // default character, and a lead byte that ends the data as a NUL.
        units += static_cast<size_t>(toWide(bytes + runStart, i - runStart, to + units, count + 1 - units));
        wchar_t made = 0;
        if (!last) {
            CPINFOEXW info{};
            GetCPInfoExW(kProgramCodePage, 0, &info);
            made = info.UnicodeDefaultChar;
        }
        to[units++] = made;
        i += last ? 1 : 2;
        runStart = i;
    }
    units += static_cast<size_t>(toWide(bytes + runStart, count - runStart, to + units, count + 1 - units));
    to[units] = 0;
    return true;
}

size_t programTextLength(const wchar_t* text, size_t units) {
    return static_cast<size_t>(toBytes(text, units, nullptr, 0));
}

bool toProgramBytes(const wchar_t* text, size_t units, char* out, size_t capacity) {
    const size_t needed = programTextLength(text, units);
    if (needed > capacity) return false;
    toBytes(text, units, out, needed);
    return true;
}

int toProgramText(const wchar_t* text, size_t units, char* out, int capacity) {
    if (capacity <= 0 || out == nullptr) return 0;
    const size_t room = static_cast<size_t>(capacity) - 1;
    const size_t needed = programTextLength(text, units);
    if (needed <= room) {
        toBytes(text, units, out, needed);
        out[needed] = '\0';
        return static_cast<int>(needed);
    }
    // Too long: the whole text aside, then the characters that fit.
    SmallBuffer<char, 512> whole;
    size_t kept = 0;
    if (whole.reserve(needed)) {
        toBytes(text, units, whole.data(), needed);
        while (kept < needed) {
            const size_t width = isLeadByte(whole.data()[kept]) && kept + 1 < needed ? 2 : 1;
            if (kept + width > room) break;
            kept += width;
        }
        std::memcpy(out, whole.data(), kept);
    }
    out[kept] = '\0';
    return static_cast<int>(kept);
}

}  // namespace orbiton
