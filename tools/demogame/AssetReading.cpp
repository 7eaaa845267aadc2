/*
 * Parses its own copy of a serialized file and copies out the bytes of single objects, on which
 * the string readers then work.
 */
#include "AssetReading.h"

#include <stdexcept>

ParsedAssets::ParsedAssets(const Bytes& bytes) : m_bytes(bytes) {
    m_file.reset(new SerializedFile(ImageView(m_bytes.data(), m_bytes.size())));
    if (!m_file->Parse()) throw std::runtime_error(std::string("parse: ") + m_file->Error());
}

Bytes ParsedAssets::Object(uint32_t index) const {
    ObjectInfo info = Info(index);
    if (!m_file->ObjectInFile(info)) throw std::runtime_error("object outside the file");
    const uint8_t* start = m_bytes.data() + m_file->DataOffset() + info.byteStart;
    return Bytes(start, start + info.byteSize);
}

std::string AlignedStringAt(const Bytes& object, size_t& offset) {
    uint32_t length = ReadU32LE(object, offset);
    // The sum is made in 64 bits so that a huge length cannot wrap around and pass.
    if (offset + 4 + uint64_t(length) > object.size()) throw std::runtime_error("string runs past the object");
    std::string text(object.begin() + offset + 4, object.begin() + offset + 4 + length);
    // The padding follows from length alone, so offset must start at a multiple of 4: length 5
    // moves it by 4 + 5 + 3 = 12.
    offset += 4 + length + (4 - length % 4) % 4;
    return text;
}

std::string ObjectName(const Bytes& object) {
    size_t offset = 0;
    return AlignedStringAt(object, offset);
}
