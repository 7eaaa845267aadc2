#include "BackgroundReads.h"

#include "FileReadAt.h"

#include <system_error>

BackgroundReads::BackgroundReads(CFile& file) : m_file(file) {
    try {
        m_worker = std::thread(&BackgroundReads::Run, this);
    } catch (const std::system_error&) {
    }
}

BackgroundReads::~BackgroundReads() {
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_stopping = true;
    }
    m_changed.notify_all();
    if (m_worker.joinable()) m_worker.join();
}

void BackgroundReads::Add(uint64_t offset, uint32_t length, uint32_t place) {
    m_gathered.push_back(Read{offset, length, place});
}

bool BackgroundReads::Start(unsigned char* buffer, CStringA& cause) {
    if (!Wait(cause)) return false;
    if (!m_worker.joinable()) {
        const bool read = ReadAll(m_gathered, buffer, cause);
        m_gathered.clear();
        return read;
    }
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_started.swap(m_gathered);
        m_buffer = buffer;
        m_busy = true;
    }
    m_gathered.clear();
    m_changed.notify_all();
    return true;
}

bool BackgroundReads::Wait(CStringA& cause) {
    std::unique_lock<std::mutex> hold(m_lock);
    m_changed.wait(hold, [this] { return !m_busy; });
    if (!m_failed) return true;
    m_failed = false;
    cause = m_cause;
    return false;
}

void BackgroundReads::Run() {
    std::unique_lock<std::mutex> hold(m_lock);
    for (;;) {
        m_changed.wait(hold, [this] { return m_busy || m_stopping; });
        if (!m_busy) return;
        hold.unlock();
        CStringA cause;
        // Nothing may leave the thread: that would end the program.
        bool read = false;
        try {
            read = ReadAll(m_started, m_buffer, cause);
        } catch (...) {
        }
        hold.lock();
        if (!read) {
            m_failed = true;
            m_cause = cause;
        }
        m_busy = false;
        m_changed.notify_all();
    }
}

bool BackgroundReads::ReadAll(const std::vector<Read>& reads, unsigned char* buffer, CStringA& cause) {
    for (const Read& read : reads)
        if (!ReadFileAt(m_file, read.offset, read.length, buffer + read.place, cause)) return false;
    return true;
}
