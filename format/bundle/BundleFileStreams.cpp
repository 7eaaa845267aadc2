/*
 * Lets a file serve as a byte source or sink, turning the exceptions that CFile throws into a
 * false result with a reason.
 */
#include "BundleFileStreams.h"

#include <algorithm>

namespace {
// One read never asks for more than this: CFile counts in 32 bits.
const size_t kLargestRead = 1u << 20;

bool Failed(const char* failure, CFileException* e, CStringA& reason) {
    reason = CStringA(failure) + ": " + FileErrorText(*e);
    e->Delete();
    return false;
}
}  // namespace

bool FileByteSource::Read(unsigned char* to, size_t want, size_t& got, CStringA& reason) {
    try {
        // The cap may make a read shorter than asked; ReadFull asks again for the rest.
        got = m_file.Read(to, static_cast<UINT>(std::min(want, kLargestRead)));
        return true;
    } catch (CFileException* e) {
        return Failed(m_failure, e, reason);
    }
}

bool FileByteSink::Write(const unsigned char* data, size_t size, CStringA& reason) {
    try {
        m_file.Write(data, static_cast<UINT>(size));
        return true;
    } catch (CFileException* e) {
        return Failed(m_failure, e, reason);
    }
}
