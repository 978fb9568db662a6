/*
 * Grows a malloc'ed block of raw bytes on demand and exchanges whole contents by swapping fields;
 * no terminator is added to what is stored.
 */
#include "text/byte_buffer.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace orbiton {

ByteBuffer::~ByteBuffer() { std::free(bytes); }

bool ByteBuffer::append(const void* more, size_t count) {
    if (count == 0) return true;
    if (count > room - used) {
        size_t wanted = room < 256 ? 256 : room;
        // With used 200, room 256 and count 400, wanted goes 256, 512, 1024, the first to leave
        // 400 free; the test before doubling keeps size_t from wrapping.
        while (wanted - used < count) {
            if (wanted > SIZE_MAX / 2) return false;
            wanted *= 2;
        }
        char* grown = static_cast<char*>(std::realloc(bytes, wanted));
        if (grown == nullptr) return false;
        bytes = grown;
        room = wanted;
    }
    std::memcpy(bytes + used, more, count);
    used += count;
    return true;
}

bool ByteBuffer::appendText(const char* more) { return append(more, std::strlen(more)); }

void ByteBuffer::swap(ByteBuffer& other) {
    char* b = bytes;
    bytes = other.bytes;
    other.bytes = b;
    const size_t u = used;
    used = other.used;
    other.used = u;
    const size_t r = room;
    room = other.room;
    other.room = r;
}

}  // namespace orbiton
