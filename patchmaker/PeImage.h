#pragma once
// A Windows program file (PE image, 32- or 64-bit) held in memory: its headers
// read through a bounds-checked view, and the header fields that a new
// resource section changes, written back in place. Every offset of the
// format's headers is known here and nowhere else.
#include <cstdint>
#include <string>
#include <vector>

struct PeSection {
    std::string name;  // as stored: up to 8 bytes, "/n" for a long name kept in the symbol strings
    uint32_t virtualSize = 0;
    uint32_t virtualAddress = 0;
    uint32_t rawSize = 0;
    uint32_t rawPointer = 0;
    uint32_t relocationsPointer = 0;
    uint32_t lineNumbersPointer = 0;
    uint32_t characteristics = 0;
};

struct PeDirectory {
    uint32_t rva = 0;
    uint32_t size = 0;
};

enum : uint16_t {
    kMachineI386 = 0x014C,
    kMachineAmd64 = 0x8664,
    kFileExecutable = 0x0002,
    kFileDll = 0x2000,
    kSubsystemGui = 2,
    kSubsystemConsole = 3,
};

enum : uint32_t {
    kSectionInitializedData = 0x00000040,
    kSectionDiscardable = 0x02000000,
};

enum : size_t {
    kDirectorySecurity = 4,
    kDirectoryResources = 2,
    kDirectoryBaseRelocations = 5,
    kDirectoryDebug = 6,
};

class PeImage {
public:
    // Takes the file's bytes and reads its headers. False and the reason when
    // the bytes are not a Windows program or its headers reach outside the file.
    bool Read(std::vector<uint8_t> bytes, std::string& error);

    const std::vector<uint8_t>& Bytes() const { return m_bytes; }
    uint16_t Machine() const { return m_machine; }
    uint16_t FileCharacteristics() const { return m_characteristics; }
    uint16_t Subsystem() const { return m_subsystem; }
    uint32_t SectionAlignment() const { return m_sectionAlignment; }
    uint32_t FileAlignment() const { return m_fileAlignment; }
    uint32_t SizeOfInitializedData() const { return m_sizeOfInitializedData; }
    uint32_t SymbolTablePointer() const { return m_symbolTablePointer; }
    const std::vector<PeSection>& Sections() const { return m_sections; }
    size_t DirectoryCount() const { return m_directories.size(); }
    PeDirectory Directory(size_t index) const;

    // The section whose loaded range holds rva, or -1.
    int SectionOf(uint32_t rva) const;
    // The file offset of length bytes at rva, when they lie in one section's stored bytes.
    bool FileOffsetOf(uint32_t rva, uint32_t length, uint64_t& offset) const;
    // Reads a little-endian 32-bit value of the file, checked against its end.
    bool ReadU32(uint64_t offset, uint32_t& value) const;

    // Writers of header fields; the headers themselves never move.
    void SetSection(size_t index, const PeSection& section);
    void SetDirectory(size_t index, const PeDirectory& directory);
    void SetSymbolTablePointer(uint32_t pointer);
    void SetSizeOfImage(uint32_t size);
    void SetSizeOfInitializedData(uint32_t size);
    // Replaces the file bytes from start to end (past the headers) with bytes.
    void Splice(uint64_t start, uint64_t end, const std::vector<uint8_t>& bytes);
    // Recomputes and stores the header checksum over the whole file.
    void UpdateChecksum();

private:
    bool ReadHeaders(std::string& error);
    bool ReadSections(std::string& error);

    std::vector<uint8_t> m_bytes;
    uint64_t m_coffHeader = 0;
    uint64_t m_optionalHeader = 0;
    uint64_t m_directoryTable = 0;
    uint64_t m_sectionTable = 0;
    uint16_t m_machine = 0;
    uint16_t m_characteristics = 0;
    uint16_t m_subsystem = 0;
    uint32_t m_sectionAlignment = 0;
    uint32_t m_fileAlignment = 0;
    uint32_t m_sizeOfHeaders = 0;
    uint32_t m_sizeOfInitializedData = 0;
    uint32_t m_symbolTablePointer = 0;
    std::vector<PeDirectory> m_directories;
    std::vector<PeSection> m_sections;
};

// Rounds value up to a multiple of alignment (a power of two).
inline uint64_t AlignUp(uint64_t value, uint64_t alignment) { return (value + alignment - 1) & ~(alignment - 1); }
