/*
 * Walks a compiled resource file record by record and returns its resources as copies, on top of
 * bounded little-endian reads. Wider reads, strings and ids all go through U8, so its one bound
 * check covers them. ReadResFile starts a fresh DataReader for each record, and FindResource
 * searches the resulting list; the reference it returns lasts only as long as that list.
 */
#include "ResFile.h"

#include <stdexcept>

uint8_t DataReader::U8() {
    if (m_at >= m_data.size()) throw std::runtime_error("read past the end of a resource");
    return m_data[m_at++];
}

uint16_t DataReader::U16() {
    uint16_t low = U8();
    return uint16_t(low | U8() << 8);
}

uint32_t DataReader::U32() {
    uint32_t low = U16();
    return low | uint32_t(U16()) << 16;
}

std::u16string DataReader::String() {
    std::u16string s;
    for (char16_t c = char16_t(U16()); c != 0; c = char16_t(U16())) s += c;
    return s;
}

ResId DataReader::Id() {
    ResId id;
    size_t start = m_at;
    if (U16() == 0xFFFF) {
        id.number = U16();
        return id;
    }
    // A string has no marker of its own, so a first unit other than 0xFFFF is already text and has
    // to be read again.
    m_at = start;
    id.isNumber = false;
    id.name = String();
    return id;
}

std::vector<Resource> ReadResFile(const Bytes& bytes) {
    std::vector<Resource> resources;
    size_t at = 0;
    while (at < bytes.size()) {
        DataReader reader(bytes, at);
        uint32_t dataSize = reader.U32();
        uint32_t headerSize = reader.U32();
        Resource resource;
        resource.type = reader.Id();
        resource.name = reader.Id();
        reader.AlignTo4();
        reader.U32();  // data version
        reader.U16();  // memory flags
        resource.language = reader.U16();
        size_t dataStart = at + headerSize;
        if (dataStart + dataSize > bytes.size()) throw std::runtime_error("resource data past the end of the file");
        resource.data.assign(bytes.begin() + long(dataStart), bytes.begin() + long(dataStart + dataSize));
        // A .res file opens with an empty record of type 0, which is a marker and not a resource.
        if (dataSize > 0 || !resource.type.isNumber || resource.type.number != 0) resources.push_back(resource);
        at = (dataStart + dataSize + 3) & ~size_t(3);
    }
    return resources;
}

const Resource& FindResource(const std::vector<Resource>& resources, uint16_t type, uint16_t name) {
    for (const Resource& r : resources)
        if (r.type.isNumber && r.type.number == type && r.name.isNumber && r.name.number == name) return r;
    throw std::runtime_error("no resource of type " + std::to_string(type) + " named " + std::to_string(name));
}

std::u16string U16(const char* utf8) {
    std::u16string out;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8);
    while (*p) {
        uint32_t c = *p++;
        // The lead byte gives the number of bytes that follow and the mask for its own bits: E5 AE
        // 89 has 2 more and mask 0x0F, giving 5, 0x16E, then 0x5B89.
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        c &= extra ? (0x3F >> extra) : 0x7F;
        for (int k = 0; k < extra && *p; ++k) c = c << 6 | (*p++ & 0x3F);
        if (c >= 0x10000) {
            c -= 0x10000;
            out += char16_t(0xD800 + (c >> 10));
            out += char16_t(0xDC00 + (c & 0x3FF));
        } else {
            out += char16_t(c);
        }
    }
    return out;
}
