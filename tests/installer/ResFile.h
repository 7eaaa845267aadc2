#pragma once
// Reads a compiled resource file (.res): a sequence of resources, each with
// its type, name and language. Types and names are numbers or strings.
#include <cstdint>
#include <string>
#include <vector>

typedef std::vector<uint8_t> Bytes;

struct ResId {
    bool isNumber = true;
    uint16_t number = 0;
    std::u16string name;
};

struct Resource {
    ResId type;
    ResId name;
    uint16_t language = 0;
    Bytes data;
};

// Throws std::runtime_error when the file is malformed.
std::vector<Resource> ReadResFile(const Bytes& bytes);
// The resource with a numeric type and name, inside resources; throws when there is none.
const Resource& FindResource(const std::vector<Resource>& resources, uint16_t type, uint16_t name);

// Little-endian reads from resource data, checked against its end.
class DataReader {
public:
    explicit DataReader(const Bytes& data, size_t at = 0) : m_data(data), m_at(at) {}
    uint8_t U8();
    uint16_t U16();
    uint32_t U32();
    // A NUL-terminated UTF-16 string.
    std::u16string String();
    // A resource id in a template: 0xFFFF then a number, or a string.
    ResId Id();
    void AlignTo4() { m_at = (m_at + 3) & ~size_t(3); }
    size_t Offset() const { return m_at; }
    void Seek(size_t at) { m_at = at; }

private:
    const Bytes& m_data;
    size_t m_at;
};

std::u16string U16(const char* utf8);
