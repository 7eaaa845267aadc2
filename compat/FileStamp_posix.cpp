#include "FileStamp.h"

#include <sys/stat.h>
#include <sys/statfs.h>

namespace {
// File systems whose numbers or times cannot be gone by: FAT and exFAT
// (times 2 seconds apart, numbers from the folder entry), network shares
// (another machine writes), FUSE and 9p (the numbers are whatever the server says).
bool KeepsStampsFaithfully(const char* path) {
    struct statfs info;
    if (::statfs(path, &info) != 0) return false;
    switch (static_cast<unsigned long>(info.f_type)) {
    case 0x4d44ul:        // FAT
    case 0x2011BAB0ul:    // exFAT
    case 0x6969ul:        // NFS
    case 0x517Bul:        // SMB
    case 0xFF534D42ul:    // CIFS
    case 0xFE534D42ul:    // SMB2
    case 0x65735546ul:    // FUSE
    case 0x01021997ul:    // 9p
        return false;
    default: return true;
    }
}
}  // namespace

FileStamp StampOfFile(const char* path) {
    FileStamp stamp;
    struct stat info;
    if (::stat(path, &info) != 0 || !S_ISREG(info.st_mode) || !KeepsStampsFaithfully(path)) return stamp;
    stamp.volume = static_cast<uint64_t>(info.st_dev);
    stamp.file = static_cast<uint64_t>(info.st_ino);
    stamp.size = static_cast<uint64_t>(info.st_size);
    stamp.modified = static_cast<uint64_t>(info.st_mtim.tv_sec) * 1000000000ull + static_cast<uint64_t>(info.st_mtim.tv_nsec);
    stamp.known = true;
    return stamp;
}
