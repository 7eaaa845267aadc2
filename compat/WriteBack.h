#pragma once
// Starts the disk's work on what has been written to a file so far, and
// returns at once: the flush before the file replaces another then waits for
// less, as the disk has worked while the writer did. Linux starts it by a
// call of its own (sync_file_range). Windows has none, and Wine writes back
// little before the flush: there a flush runs on a thread of its own, one at
// a time, while the writer goes on; its outcome is left to the final flush.
#include "BackgroundFlush.h"
#include "CFile.h"

#include <memory>

class WriteBack {
public:
    explicit WriteBack(CFile& file) : m_file(file) {}
    // Waits for a flush under way; the file must still be open.
    ~WriteBack() = default;
    WriteBack(const WriteBack&) = delete;
    WriteBack& operator=(const WriteBack&) = delete;

    void Start();

private:
    CFile& m_file;
    std::unique_ptr<BackgroundFlush> m_flush;
};
