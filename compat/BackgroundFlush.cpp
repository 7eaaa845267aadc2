/*
 * Flushes a file on a thread of its own and hands the outcome to the caller of Finish. The
 * constructor starts Run, which keeps any exception in m_error; Finish joins the thread and raises
 * it again.
 */
#include "BackgroundFlush.h"

#include <system_error>

BackgroundFlush::BackgroundFlush(CFile& file) : m_file(file) {
    try {
        m_thread = std::thread(&BackgroundFlush::Run, this);
    } catch (const std::system_error&) {
        // Without a thread m_thread is not joinable, and Finish then runs the flush itself.
        m_done = true;
    }
}

BackgroundFlush::~BackgroundFlush() {
    if (m_thread.joinable()) m_thread.join();
    try {
        if (m_error) std::rethrow_exception(m_error);
    } catch (CFileException* e) {
        e->Delete();
    } catch (...) {
    }
}

void BackgroundFlush::Finish() {
    if (m_finished) return;
    m_finished = true;
    if (m_thread.joinable())
        m_thread.join();
    else
        Run();
    std::exception_ptr error = m_error;
    // Cleared before the rethrow, so that the destructor does not Delete an exception the caller
    // has already handled.
    m_error = nullptr;
    if (error) std::rethrow_exception(error);
}

// Everything the flush raises goes to the caller: an exception that left the
// thread would end the program.
void BackgroundFlush::Run() {
    try {
        m_file.Flush();
    } catch (...) {
        m_error = std::current_exception();
    }
    m_done = true;
}
