// Bytes that grow on the heap: the ini registry's file and what it writes,
// the replayer's lines. malloc and realloc, never new: the product carries
// no exception machinery.
#pragma once

#include <cstddef>

namespace orbiton {

class ByteBuffer {
public:
    ByteBuffer() = default;
    ~ByteBuffer();
    ByteBuffer(const ByteBuffer&) = delete;
    ByteBuffer& operator=(const ByteBuffer&) = delete;

    // false, and the buffer as it was, when the heap has no room.
    bool append(const void* bytes, size_t count);
    bool appendText(const char* text);
    void clear() { used = 0; }
    void swap(ByteBuffer& other);
    const char* data() const { return bytes; }
    size_t size() const { return used; }

private:
    char* bytes = nullptr;
    size_t used = 0;
    size_t room = 0;
};

}  // namespace orbiton
