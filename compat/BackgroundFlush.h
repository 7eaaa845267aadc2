#pragma once
// A file's flush to the disk on a thread of its own. The wait for the disk
// is most of a large file's flush; work that the caller does in the meantime
// (reading another file) then costs no time of its own.
#include "CFile.h"

#include <atomic>
#include <exception>
#include <thread>

class BackgroundFlush {
public:
    // Starts the flush. The file must stay open until Finish, or until the
    // object is gone; it may be written meanwhile, as the system's flush and
    // write calls on one file may overlap. Where no thread can be had,
    // Finish flushes.
    explicit BackgroundFlush(CFile& file);
    // Waits for a flush that Finish did not: its outcome no longer matters.
    ~BackgroundFlush();
    BackgroundFlush(const BackgroundFlush&) = delete;
    BackgroundFlush& operator=(const BackgroundFlush&) = delete;

    // Waits for the flush to end; raises what CFile::Flush raised (the
    // file's CFileException*) on the caller's thread.
    void Finish();
    // Whether the flush is still under way.
    bool Running() const { return !m_done; }

private:
    void Run();

    CFile& m_file;
    std::thread m_thread;
    std::exception_ptr m_error;
    std::atomic<bool> m_done{false};
    bool m_finished = false;
};
