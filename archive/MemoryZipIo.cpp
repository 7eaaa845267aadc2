/*
 * Serves minizip's stream calls from one buffer in memory. Each callback that needs the object
 * gets it back through the opaque pointer, and the object keeps the one position that reads,
 * writes and seeks share. The function table holds the object's own address, so the object must
 * stay where it is while minizip uses it.
 */
#include "MemoryZipIo.h"

#include <cstring>
#include <exception>

namespace {
MemoryZipIo& Io(voidpf opaque) { return *static_cast<MemoryZipIo*>(opaque); }

// Any non-null stream means success; opening neither empties the buffer nor rewinds the position.
voidpf ZCALLBACK OpenStream(voidpf opaque, const void*, int) { return opaque; }
uLong ZCALLBACK ReadStream(voidpf opaque, voidpf, void* buffer, uLong size) { return Io(opaque).Read(buffer, size); }
uLong ZCALLBACK WriteStream(voidpf opaque, voidpf, const void* buffer, uLong size) {
    return Io(opaque).Write(buffer, size);
}
ZPOS64_T ZCALLBACK TellStream(voidpf opaque, voidpf) { return Io(opaque).Tell(); }
long ZCALLBACK SeekStream(voidpf opaque, voidpf, ZPOS64_T offset, int origin) {
    return Io(opaque).Seek(offset, origin);
}
int ZCALLBACK CloseStream(voidpf, voidpf) { return 0; }
int ZCALLBACK StreamError(voidpf, voidpf) { return 0; }
}  // namespace

MemoryZipIo::MemoryZipIo(std::vector<uint8_t>& bytes)
    : m_growable(&bytes), m_view(nullptr), m_viewSize(0), m_position(0), m_functions() {
    SetFunctions();
}

// A null pointer counts as an empty archive, whatever size says.
MemoryZipIo::MemoryZipIo(const uint8_t* bytes, size_t size)
    : m_growable(nullptr), m_view(bytes), m_viewSize(bytes ? size : 0), m_position(0), m_functions() {
    SetFunctions();
}

void MemoryZipIo::SetFunctions() {
    m_functions.zopen64_file = OpenStream;
    m_functions.zread_file = ReadStream;
    m_functions.zwrite_file = WriteStream;
    m_functions.ztell64_file = TellStream;
    m_functions.zseek64_file = SeekStream;
    m_functions.zclose_file = CloseStream;
    m_functions.zerror_file = StreamError;
    m_functions.opaque = this;
}

uLong MemoryZipIo::Read(void* buffer, uLong size) {
    if (m_position >= Size()) return 0;
    // With 100 bytes and the position at 90, a request for 32 returns 10.
    uint64_t available = Size() - m_position;
    uLong count = available < size ? uLong(available) : size;
    std::memcpy(buffer, Data() + m_position, count);
    m_position += count;
    return count;
}

uLong MemoryZipIo::Write(const void* buffer, uLong size) {
    if (!m_growable) return 0;
    // A failed write, which minizip reports; nothing may be thrown through its C code.
    try {
        // Grows only past the end: 20 bytes written at 90 of 100 make 110, while a write further
        // in overwrites.
        if (m_position + size > m_growable->size()) m_growable->resize(size_t(m_position + size));
    } catch (const std::exception&) {
        return 0;
    }
    std::memcpy(m_growable->data() + m_position, buffer, size);
    m_position += size;
    return size;
}

long MemoryZipIo::Seek(ZPOS64_T offset, int origin) {
    uint64_t base = 0;
    switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET: base = 0; break;
    case ZLIB_FILEFUNC_SEEK_CUR: base = m_position; break;
    case ZLIB_FILEFUNC_SEEK_END: base = Size(); break;
    default: return -1;
    }
    // A backward offset arrives as a huge unsigned number, and the sum wraps to the right place.
    // The end itself is allowed, so that writes can append there.
    uint64_t target = base + offset;
    if (target > Size()) return -1;
    m_position = target;
    return 0;
}
