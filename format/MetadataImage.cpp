#include "MetadataImage.h"

#include "FileReadAt.h"


namespace {
const uint64_t kLargestFile = 0xFFFFFFFFull;  // offsets and sizes before format 22 are 32-bit
}

bool MetadataImage::ReadFirstBytes(CFile& file, uint64_t fileLength, uint32_t length, CStringA& cause) {
    if (!m_bytes.Allocate(length)) {
        cause = "out of memory for the file's metadata";
        m_outOfMemory = true;
        return false;
    }
    if (!ReadFileAt(file, 0, length, m_bytes.Data(), cause)) {
        m_readFailed = true;
        return false;
    }
    m_file = SerializedFile(ImageView(m_bytes.Data(), length), fileLength);
    return true;
}

// The header is read first: it says how much metadata follows. A header that
// is cut short or points past the end fails the parse, which gives the reason.
// Only format 22 has 64-bit offsets; a file of any other format ends below 4 GiB.
bool MetadataImage::Load(CFile& file, CStringA& cause) {
    m_outOfMemory = false;
    m_readFailed = false;
    uint64_t fileLength;
    try {
        fileLength = file.GetLength();
    } catch (CFileException* e) {
        cause = CStringA("it could not be read: ") + FileErrorText(*e);
        e->Delete();
        m_readFailed = true;
        return false;
    }
    uint32_t headerLength = fileLength < kWideHeaderSize ? static_cast<uint32_t>(fileLength) : kWideHeaderSize;
    if (!ReadFirstBytes(file, fileLength, headerLength, cause)) return false;
    SerializedFileHeader header;
    const bool headerRead = m_file.ReadSerializedFileHeader(header);
    const SerializedFormat* format = headerRead ? FindSerializedFormat(header.version) : nullptr;
    if (fileLength > kLargestFile && !(format && format->wideHeader)) {
        cause = "it is 4 GiB or larger";
        return false;
    }
    if (headerRead && header.dataOffset > kHeaderSize && header.dataOffset <= fileLength &&
        header.dataOffset <= kLargestFile && !ReadFirstBytes(file, fileLength, uint32_t(header.dataOffset), cause))
        return false;
    if (!m_file.Parse()) {
        cause = m_file.Error();
        return false;
    }
    return true;
}

void MetadataImage::Release() {
    m_file = SerializedFile(ImageView());
    m_bytes.Release();
}
