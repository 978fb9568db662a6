/*
 * Reads, writes, renames and deletes whole files for the ini registry. IniRegistry::store saves by
 * calling writeWhole on a temporary path and then replace, so the old file stays untouched while
 * the new bytes are written. Each path is converted first, and a null conversion ends the call
 * before the disk is touched. Nothing is kept between calls.
 */
#include "host/win32/win32_ini_files.h"

#include <windows.h>

#include "host/win32/code_page.h"

namespace orbiton {

namespace {

// A file handle closed on scope exit.
struct FileHandle {
    HANDLE h;
    explicit FileHandle(HANDLE h) : h(h) {}
    ~FileHandle() {
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    bool isOpen() const { return h != INVALID_HANDLE_VALUE; }
};

}  // namespace

// On Failed, out may hold the part read so far; use it only after Read.
IniFiles::ReadResult Win32IniFiles::readWhole(const char* path, ByteBuffer& out) {
    out.clear();
    WideText wide(path);
    if (wide.get() == nullptr) return ReadResult::Failed;
    FileHandle file(CreateFileW(wide, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.isOpen()) {
        const DWORD error = GetLastError();
        // IniRegistry takes a file missing at open for an empty tree it may write, so a locked or
        // refused file must not be reported as Missing.
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? ReadResult::Missing
                                                                              : ReadResult::Failed;
    }
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file.h, &size) || size.QuadPart < 0 || size.QuadPart > kMaxFileBytes)
        return ReadResult::Failed;
    char chunk[4096];
    for (;;) {
        DWORD read = 0;
        if (!ReadFile(file.h, chunk, sizeof chunk, &read, nullptr)) return ReadResult::Failed;
        if (read == 0) break;
        // Checked again because the sharing flags let another program lengthen the file after its
        // size was taken.
        if (out.size() + read > kMaxFileBytes || !out.append(chunk, read)) return ReadResult::Failed;
    }
    return ReadResult::Read;
}

bool Win32IniFiles::writeWhole(const char* path, const char* bytes, size_t count) {
    WideText wide(path);
    if (wide.get() == nullptr) return false;
    FileHandle file(CreateFileW(wide, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.isOpen()) return false;
    size_t done = 0;
    while (done < count) {
        const size_t left = count - done;
        // 150000 bytes go out as 65536, 65536 and 18928.
        const DWORD piece = left > 0x10000 ? 0x10000 : static_cast<DWORD>(left);
        DWORD written = 0;
        // A write of 0 bytes counts as failure, or the loop would never end.
        if (!WriteFile(file.h, bytes + done, piece, &written, nullptr) || written == 0) return false;
        done += written;
    }
    // On the disk before the rename puts it in the old file's place.
    return FlushFileBuffers(file.h) != 0;
}

bool Win32IniFiles::replace(const char* from, const char* to) {
    WideText wideFrom(from);
    WideText wideTo(to);
    if (wideFrom.get() == nullptr || wideTo.get() == nullptr) return false;
    // A read-only file is the user's word that it stays as it is. Windows
    // refuses to rename over one; Wine renames over it all the same.
    const DWORD attributes = GetFileAttributesW(wideTo);
    // A missing target gives INVALID_FILE_ATTRIBUTES, which has the read-only bit set too; without
    // the first test the first save could never create the file.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) return false;
    return MoveFileExW(wideFrom, wideTo, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool Win32IniFiles::remove(const char* path) {
    WideText wide(path);
    return wide.get() != nullptr && DeleteFileW(wide) != 0;
}

}  // namespace orbiton
