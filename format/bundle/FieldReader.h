#pragma once
// The fields of a container's header and directory, read in order from a
// view: big-endian integers and NUL-ended strings, each checked against the
// view's end, so a truncated header fails where the reader can name it. Both
// families' headers are written this way.
#include "ImageView.h"

#include <cstdint>
#include <cstring>

class FieldReader {
public:
    explicit FieldReader(const ImageView& view) : m_view(view) {}
    bool U8(uint8_t& value) {
        if (!m_view.Contains(m_at, 1)) return false;
        value = *m_view.At(m_at++);
        return true;
    }
    bool U16(uint16_t& value) { return Step(m_view.ReadU16BE(m_at, value), 2); }
    bool U32(uint32_t& value) { return Step(m_view.ReadU32BE(m_at, value), 4); }
    bool U64(uint64_t& value) { return Step(m_view.ReadU64BE(m_at, value), 8); }
    bool Bytes(unsigned char* to, size_t n) {
        if (!m_view.Contains(m_at, n)) return false;
        std::memcpy(to, m_view.At(m_at), n);
        m_at += n;
        return true;
    }
    bool String(CStringA& value) {
        uint64_t length;
        if (!m_view.FindNul(m_at, length)) return false;
        value = CStringA(reinterpret_cast<const char*>(m_view.At(m_at)), static_cast<int>(length));
        m_at += length + 1;
        return true;
    }
    uint64_t At() const { return m_at; }
    uint64_t Left() const { return m_view.Size() - m_at; }

private:
    bool Step(bool read, uint64_t width) {
        if (read) m_at += width;
        return read;
    }
    const ImageView& m_view;
    uint64_t m_at = 0;
};
