// Scoped guards over the seam: each one owns what it opened, created,
// selected or locked, and gives it back when it goes out of scope, whatever
// the way out. None of them can be copied.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/host.h"

namespace orbiton {

// A registry key the program opened or created itself; closed on scope exit.
// A key that could not be opened holds no handle and says so.
class ScopedKey {
public:
    enum Mode { Open, Create };

    ScopedKey(Registry& registry, Hkey parent, const char* subKey, Mode mode) : registry(registry) {
        Hkey opened;
        rc = mode == Create ? registry.regCreateKeyEx(parent, subKey, "", REG_OPTION_NON_VOLATILE_, KEY_ALL_ACCESS_,
                                                      &opened)
                            : registry.regOpenKeyEx(parent, subKey, KEY_ALL_ACCESS_, &opened);
        // Whatever the call left in the out-parameter, a failed open holds nothing.
        if (rc == ERROR_SUCCESS_) key = opened;
    }
    ~ScopedKey() {
        if (key) registry.regCloseKey(key);
    }
    ScopedKey(const ScopedKey&) = delete;
    ScopedKey& operator=(const ScopedKey&) = delete;

    bool isOpen() const { return static_cast<bool>(key); }
    // What the open or create answered.
    long result() const { return rc; }
    Hkey get() const { return key; }
    // Hands the key over to the caller, who closes it from now on.
    Hkey release() {
        const Hkey k = key;
        key = nullptr;
        return k;
    }

private:
    Registry& registry;
    Hkey key;
    long rc;
};

// A memory device context compatible with another one, with one bitmap
// selected into it; on scope exit the context's own bitmap is selected back
// and the context deleted.
class ScopedMemoryDC {
public:
    ScopedMemoryDC(Painting& painting, Hdc compatibleWith, Hbitmap bitmap)
        : painting(painting), dc(painting.createCompatibleDC(compatibleWith)),
          previous(painting.selectObject(dc, bitmap)) {}
    ~ScopedMemoryDC() {
        painting.selectObject(dc, previous);
        painting.deleteDC(dc);
    }
    ScopedMemoryDC(const ScopedMemoryDC&) = delete;
    ScopedMemoryDC& operator=(const ScopedMemoryDC&) = delete;

    Hdc get() const { return dc; }

private:
    Painting& painting;
    const Hdc dc;
    const Hbitmap previous;
};

// A window's device context for drawing outside WM_PAINT; released on scope exit.
class ScopedWindowDC {
public:
    ScopedWindowDC(Painting& painting, Hwnd w) : painting(painting), w(w), dc(painting.getDC(w)) {}
    ~ScopedWindowDC() {
        if (dc) painting.releaseDC(w, dc);
    }
    ScopedWindowDC(const ScopedWindowDC&) = delete;
    ScopedWindowDC& operator=(const ScopedWindowDC&) = delete;

    Hdc get() const { return dc; }

private:
    Painting& painting;
    const Hwnd w;
    const Hdc dc;
};

// One BeginPaint / EndPaint cycle of a window.
class ScopedPaint {
public:
    ScopedPaint(Painting& painting, Hwnd w) : painting(painting), w(w) { painting.beginPaint(w, paint); }
    ~ScopedPaint() { painting.endPaint(w, paint); }
    ScopedPaint(const ScopedPaint&) = delete;
    ScopedPaint& operator=(const ScopedPaint&) = delete;

    Hdc dc() const { return paint.dc; }
    const Rect& update() const { return paint.update; }

private:
    Painting& painting;
    const Hwnd w;
    PaintInfo paint;
};

// A global memory block, freed on scope exit. lock and unlock pair up by hand:
// the block is handed to the system unlocked.
class ScopedGlobal {
public:
    ScopedGlobal(GlobalMemory& memory, uint32_t flags, size_t bytes)
        : memory(memory), block(memory.globalAlloc(flags, bytes)) {}
    ~ScopedGlobal() {
        if (block) memory.globalFree(block);
    }
    ScopedGlobal(const ScopedGlobal&) = delete;
    ScopedGlobal& operator=(const ScopedGlobal&) = delete;

    void* lock() { return block ? memory.globalLock(block) : nullptr; }
    void unlock() { memory.globalUnlock(block); }
    Hglobal get() const { return block; }

private:
    GlobalMemory& memory;
    const Hglobal block;
};

}  // namespace orbiton
