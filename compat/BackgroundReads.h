#pragma once
// Reads of one file into a buffer, made on a thread of their own while the
// caller does other work: a table out of storage order makes one read of the
// backup per object, and these run beside the checksum and the writes of
// what was read before. The reads are gathered by their place in the buffer,
// not by address, so the buffer may grow while they are gathered; they run
// once Start names it. Where no thread can be had, Start makes them itself.
#include "CFile.h"
#include "CString.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

class BackgroundReads {
public:
    // file: a plain file object, whose reads at an offset may run on any
    // thread beside the caller's own.
    explicit BackgroundReads(CFile& file);
    ~BackgroundReads();
    BackgroundReads(const BackgroundReads&) = delete;
    BackgroundReads& operator=(const BackgroundReads&) = delete;

    // A read of length bytes from offset into the buffer at place, gathered.
    void Add(uint64_t offset, uint32_t length, uint32_t place);
    bool AnyGathered() const { return !m_gathered.empty(); }
    // Hands the gathered reads into buffer over; the buffer must stay as it
    // is until Wait. Waits first for those started before.
    bool Start(unsigned char* buffer, CStringA& cause);
    // Waits for the started reads. False, with the cause, when one of them
    // could not be read in full.
    bool Wait(CStringA& cause);

private:
    struct Read {
        uint64_t offset;
        uint32_t length;
        uint32_t place;
    };
    void Run();
    bool ReadAll(const std::vector<Read>& reads, unsigned char* buffer, CStringA& cause);

    CFile& m_file;
    std::vector<Read> m_gathered;
    std::vector<Read> m_started;
    unsigned char* m_buffer = nullptr;
    bool m_busy = false;  // the worker holds m_started
    bool m_failed = false;
    CStringA m_cause;
    bool m_stopping = false;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::thread m_worker;
};
