/*
 * Serves byte ranges of a file as views. View answers from the bytes already held, has Fill move
 * the window when the range is not among them, and reads a range longer than the window into a
 * separate buffer.
 */
#include "ObjectWindow.h"

#include "FileReadAt.h"

bool ObjectWindow::Fill(uint64_t offset, CStringA& cause) {
    if (!m_lengthKnown) {
        m_fileLength = m_file.GetLength();
        m_lengthKnown = true;
        m_window.resize(m_windowSize);
    }
    const uint64_t left = offset < m_fileLength ? m_fileLength - offset : 0;
    const uint32_t want = static_cast<uint32_t>(left < m_windowSize ? left : m_windowSize);
    // The window begins exactly at the offset asked for, so ranges that follow it closely need no
    // further read.
    m_start = offset;
    m_filled = 0;  // a read that fails leaves no stale window
    if (want > 0 && !ReadFileAt(m_file, offset, want, m_window.data(), cause)) return false;
    m_filled = want;
    return true;
}

bool ObjectWindow::View(uint64_t offset, uint32_t length, ImageView& view, CStringA& cause) {
    if (length > m_windowSize) {
        m_large.resize(length);
        if (!ReadFileAt(m_file, offset, length, m_large.data(), cause)) return false;
        view = ImageView(m_large.data(), length);
        return true;
    }
    const bool inside = offset >= m_start && offset - m_start + length <= m_filled;
    if (!inside && !Fill(offset, cause)) return false;
    // After Fill, m_start equals offset, so this holds when the file has fewer than length bytes
    // left.
    if (offset - m_start + length > m_filled) {
        cause = "it ends before the object";
        return false;
    }
    view = ImageView(m_window.data() + (offset - m_start), length);
    return true;
}
