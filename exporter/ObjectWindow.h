#pragma once
// The strings export's view of the objects: a window of 256 KiB over the
// asset file, read one system call at a time as the objects come in table
// order, and an object's bytes handed out as a view into it, copied nowhere.
// An object larger than the window is read into a buffer of its own. So one
// object is held at a time, and the window, whatever the file's size.
#include "Bytes.h"
#include "CFile.h"
#include "CString.h"
#include "ImageView.h"

class ObjectWindow {
public:
    explicit ObjectWindow(CFile& file, uint32_t windowSize = kDefaultWindow) : m_file(file), m_windowSize(windowSize) {}

    // The length bytes at offset, which lie inside the file, as a view good
    // until the next call. False, with the cause, when they cannot be read.
    bool View(uint64_t offset, uint32_t length, ImageView& view, CStringA& cause);

    static const uint32_t kDefaultWindow = 256u << 10;

private:
    bool Fill(uint64_t offset, CStringA& cause);

    CFile& m_file;
    uint32_t m_windowSize;
    uint64_t m_fileLength = 0;
    bool m_lengthKnown = false;
    Bytes m_window;
    uint64_t m_start = 0;
    uint32_t m_filled = 0;  // bytes of the window that hold the file's from m_start
    Bytes m_large;          // an object larger than the window
};
