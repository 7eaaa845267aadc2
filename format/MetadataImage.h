#pragma once
// The header and metadata of a serialized file read from disk: the bytes in
// front of its data area, which is all that parsing needs, and the parsed
// file over them. The objects' bytes stay on disk and are read as needed, so
// memory does not grow with the file.
#include "CFile.h"
#include "CString.h"
#include "LargeBuffer.h"
#include "SerializedFile.h"


class MetadataImage {
public:
    MetadataImage() : m_file(ImageView()) {}

    // Reads and parses the file's first bytes. False, with the cause, when the
    // file is 4 GiB or larger, cannot be read, or is not a readable asset file.
    bool Load(CFile& file, CStringA& cause);
    // Whether Load failed for want of memory, which is no fault of the file's.
    bool OutOfMemory() const { return m_outOfMemory; }
    // Whether Load failed because a read failed (another program holds a
    // range, the disk): Load reads only bytes the file's length says are
    // there, so this says nothing of the file's content either.
    bool ReadFailed() const { return m_readFailed; }

    SerializedFile& File() { return m_file; }
    const SerializedFile& File() const { return m_file; }
    // The header and metadata as they stand, with any places and sizes set since.
    const unsigned char* Bytes() const { return m_bytes.Data(); }
    // Gives the memory back; File() is empty afterwards.
    void Release();

private:
    bool ReadFirstBytes(CFile& file, uint64_t fileLength, uint32_t length, CStringA& cause);

    LargeBuffer m_bytes;
    SerializedFile m_file;
    bool m_outOfMemory = false;
    bool m_readFailed = false;
};
