#pragma once
// What the file system tells of a file without reading it: which file it is
// (its volume and its number there), its size and its last modification
// time. Where a file's stamp is as it was, the file is the one it was and no
// write has reached it since, unless a program set its time back on purpose.
// Only file systems that keep all three faithfully give a stamp: FAT's times
// are 2 seconds apart, and network or user-space file systems may make up
// numbers; there the content has to tell.
#include <cstdint>

struct FileStamp {
    uint64_t volume = 0;
    uint64_t file = 0;
    uint64_t size = 0;
    uint64_t modified = 0;  // in the platform's own unit (ns on Linux, 100 ns on Windows)
    bool known = false;     // false: no stamp to go by
    bool operator==(const FileStamp& o) const {
        return known && o.known && volume == o.volume && file == o.file && size == o.size && modified == o.modified;
    }
    bool operator!=(const FileStamp& o) const { return !(*this == o); }
};

// The stamp of the file at path; one not known where it cannot be asked or
// its file system does not keep one faithfully.
FileStamp StampOfFile(const char* path);
