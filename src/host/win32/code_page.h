// The program's texts are code page 932 (Shift-JIS) bytes everywhere
// inside; the platform's wide calls take UTF-16. The Win32 host converts at
// the boundary with these helpers, naming code page 932 itself: the
// system's ANSI code page is 932 only on a Japanese system, and converting
// with it elsewhere would turn the program's Japanese into question marks
// or mojibake.
//
// No std::string or std::wstring here: the product carries no exception
// machinery. A conversion that does not fit its small fixed buffer takes
// the rest from the heap, and gives it back when it goes out of scope.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdlib>

namespace orbiton {

constexpr UINT kProgramCodePage = 932;

// Room for count elements of T: inside the object up to Inline of them,
// from the heap beyond.
template <typename T, size_t Inline>
class SmallBuffer {
public:
    SmallBuffer() = default;
    ~SmallBuffer() { release(); }
    SmallBuffer(const SmallBuffer&) = delete;
    SmallBuffer& operator=(const SmallBuffer&) = delete;

    // Makes room for count elements; what was held before is not kept.
    // false, and no room at all, when the heap has none.
    bool reserve(size_t count);
    T* data() { return items; }
    const T* data() const { return items; }
    size_t capacity() const { return room; }

private:
    void release();

    T local[Inline];
    T* items = local;
    size_t room = Inline;
};

// A code page 932 text as UTF-16, terminated. Made from a terminated text,
// or from exactly count bytes (which may hold NULs of their own, as a list
// of filters does). A null text stays null, and so does a resource or atom
// number in place of a name (as MAKEINTRESOURCE makes), passed on as it is.
class WideText {
public:
    explicit WideText(const char* text);
    WideText(const char* bytes, size_t count);
    WideText(const WideText&) = delete;
    WideText& operator=(const WideText&) = delete;

    // What the wide call takes; writable, for the calls that want it so.
    wchar_t* get() { return pointer; }
    operator const wchar_t*() const { return pointer; }
    // UTF-16 units converted, the terminator not counted.
    size_t length() const { return units; }

private:
    void convert(const char* bytes, size_t count);

    SmallBuffer<wchar_t, 128> buffer;
    wchar_t* pointer = nullptr;
    size_t units = 0;
};

// Exactly count bytes of registry data as UTF-16, the way the registry's
// ANSI calls convert it: as any other text, except for a lead byte without
// its trail byte: followed by a NUL, the two make one character (the code
// page's default); last in the data, it makes a NUL. out gets the units
// and room for one more after them, units their number; false when the
// heap had no room.
bool registryDataToWide(const char* bytes, size_t count, SmallBuffer<wchar_t, 128>& out, size_t& units);

// Bytes that units UTF-16 units take in code page 932.
size_t programTextLength(const wchar_t* text, size_t units);

// Writes units UTF-16 units of text into out as code page 932: as much of
// it as fits in capacity - 1 bytes, cut on a character boundary (never half
// a double-byte character), then a NUL. Returns the bytes written before
// the NUL; 0, writing nothing, when capacity is 0 or less.
int toProgramText(const wchar_t* text, size_t units, char* out, int capacity);

// The same without a terminator, for data whose size is counted: converts
// the units into exactly the bytes programTextLength gives, or returns
// false, writing nothing, when they need more than capacity bytes.
bool toProgramBytes(const wchar_t* text, size_t units, char* out, size_t capacity);

// The length of a terminated wide text.
size_t wideLength(const wchar_t* text);

// ---- SmallBuffer ---------------------------------------------------------

template <typename T, size_t Inline>
bool SmallBuffer<T, Inline>::reserve(size_t count) {
    if (items != nullptr && count <= room) return true;
    release();
    if (count <= Inline) return true;
    // malloc, not new: operator new's failure is an exception.
    items = static_cast<T*>(std::malloc(count * sizeof(T)));
    room = items ? count : 0;
    return items != nullptr;
}

template <typename T, size_t Inline>
void SmallBuffer<T, Inline>::release() {
    if (items != local) std::free(items);
    items = local;
    room = Inline;
}

}  // namespace orbiton
