/*
 * Walks a program file's headers and collects the DLL names from its two import tables.
 * ProgramLayout reads the headers first and keeps the section ranges and directory addresses; both
 * table walks then turn addresses in the loaded image into file offsets through it. Names are
 * appended in the order the descriptors stand. The first failure stops the chain and leaves its
 * reason in error, so a caller may rely on the lists only after a true result.
 */
#include "ProgramImports.h"

#include <string>

namespace {
const uint16_t kMzSignature = 0x5A4D;       // "MZ"
const uint32_t kPeSignature = 0x00004550;   // "PE\0\0"
const uint16_t kPe32Magic = 0x10B, kPe32PlusMagic = 0x20B;
const uint64_t kCoffHeaderSize = 20, kSectionHeaderSize = 40;
const uint32_t kImportDirectory = 1, kDelayImportDirectory = 13;
const uint64_t kImportDescriptorSize = 20, kDelayDescriptorSize = 32;
const uint32_t kDelayAttributeRvaBased = 1;
const uint64_t kLongestDllName = 260;

// Digits are put in front from the lowest up, and the do-while lets zero still give a digit: 268
// becomes 0x10c, and 0 becomes 0x0.
std::string Hex(uint64_t value) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    do {
        text.insert(text.begin(), digits[value % 16]);
        value /= 16;
    } while (value);
    return "0x" + text;
}

struct Section {
    uint32_t virtualAddress, virtualSize, rawSize, rawOffset;
};

// The headers a table walk needs: where the sections are, and the data directories.
class ProgramLayout {
public:
    // Must succeed before the other methods are used, since they answer from what it stored.
    bool Read(const ImageView& program, std::string& error);
    // The file offset of an address in the loaded image; false when no
    // section's stored bytes hold it.
    bool ToFileOffset(uint64_t rva, uint64_t& offset) const;
    bool Directory(uint32_t index, uint32_t& rva) const;
    // Stays 0 for a 64-bit program, whose image base is not read.
    uint32_t ImageBase32() const { return m_imageBase32; }
    bool Is64Bit() const { return m_is64Bit; }

private:
    bool ReadSections(const ImageView& program, uint64_t table, uint16_t count, std::string& error);

    std::vector<Section> m_sections;
    std::vector<uint32_t> m_directories;  // the address of each data directory, 0 for none
    uint32_t m_imageBase32 = 0;
    bool m_is64Bit = false;
};

bool ProgramLayout::Read(const ImageView& program, std::string& error) {
    uint16_t mz = 0, sections = 0, optionalSize = 0, magic = 0;
    uint32_t peOffset = 0, pe = 0, directoryCount = 0;
    if (!program.ReadU16LE(0, mz) || mz != kMzSignature || !program.ReadU32LE(0x3C, peOffset)) {
        error = "no MZ header";
        return false;
    }
    if (!program.ReadU32LE(peOffset, pe) || pe != kPeSignature) {
        error = "no PE signature at " + Hex(peOffset);
        return false;
    }
    // The sums are widened to 64 bits because peOffset comes from the file: 0xFFFFFFF0 plus 24
    // would wrap to 8 in 32 bits and point back into the headers.
    const uint64_t coff = uint64_t(peOffset) + 4, optional = coff + kCoffHeaderSize;
    if (!program.ReadU16LE(coff + 2, sections) || !program.ReadU16LE(coff + 16, optionalSize) ||
        !program.ReadU16LE(optional, magic) || !program.Contains(optional, optionalSize)) {
        error = "the file header or optional header is cut short";
        return false;
    }
    if (magic != kPe32Magic && magic != kPe32PlusMagic) {
        error = "unknown optional header magic " + Hex(magic);
        return false;
    }
    m_is64Bit = magic == kPe32PlusMagic;
    // The count stands 16 bytes later in PE32+, where the image base and the stack and heap sizes
    // are 8 bytes wide instead of 4.
    const uint64_t countAt = m_is64Bit ? 108 : 92;  // NumberOfRvaAndSizes; the directories follow it
    if (!m_is64Bit && !program.ReadU32LE(optional + 28, m_imageBase32)) m_imageBase32 = 0;
    if (optionalSize < countAt + 4 || !program.ReadU32LE(optional + countAt, directoryCount)) {
        error = "the optional header has no data directories";
        return false;
    }
    // The declared count is not enough: an entry is read only when its 8 bytes also fit in the
    // optional header. For PE32 with 224 bytes the last one that fits is i = 15, as 96 + 120 + 8 =
    // 224, so a huge count cannot run into the section table.
    for (uint32_t i = 0; i < directoryCount && countAt + 4 + 8 * uint64_t(i) + 8 <= optionalSize; ++i) {
        uint32_t rva = 0;
        program.ReadU32LE(optional + countAt + 4 + 8 * uint64_t(i), rva);
        m_directories.push_back(rva);
    }
    // The section table starts where the declared optional header size ends, which need not be
    // where the directories end.
    return ReadSections(program, optional + optionalSize, sections, error);
}

bool ProgramLayout::ReadSections(const ImageView& program, uint64_t table, uint16_t count, std::string& error) {
    for (uint16_t i = 0; i < count; ++i) {
        uint64_t at = table + kSectionHeaderSize * i;
        Section section{};
        if (!program.ReadU32LE(at + 8, section.virtualSize) || !program.ReadU32LE(at + 12, section.virtualAddress) ||
            !program.ReadU32LE(at + 16, section.rawSize) || !program.ReadU32LE(at + 20, section.rawOffset)) {
            error = "the section table is cut short";
            return false;
        }
        // With this check, an offset that ToFileOffset returns starts inside the file. The reads
        // that follow must still check their own length.
        if (!program.Contains(section.rawOffset, section.rawSize)) {
            error = "section " + std::to_string(i) + " lies outside the file";
            return false;
        }
        m_sections.push_back(section);
    }
    return true;
}

// Example: with a section at address 0x1000 stored at file offset 0x200, address 0x1068 is 0x68
// into it and gives 0x268. Only stored bytes count, so an address in a section's zero-filled tail,
// or in one with no stored bytes, is not found.
bool ProgramLayout::ToFileOffset(uint64_t rva, uint64_t& offset) const {
    for (const Section& section : m_sections) {
        if (rva < section.virtualAddress) continue;
        uint64_t into = rva - section.virtualAddress;
        if (into < section.rawSize) {
            offset = uint64_t(section.rawOffset) + into;
            return true;
        }
    }
    return false;
}

// An index beyond the stored directories counts as an absent table, the same as an address of 0.
// The walkers take both as success with no names.
bool ProgramLayout::Directory(uint32_t index, uint32_t& rva) const {
    rva = index < m_directories.size() ? m_directories[index] : 0;
    return rva != 0;
}

bool ReadDllName(const ImageView& program, const ProgramLayout& layout, uint32_t rva, std::string& name,
                 std::string& error) {
    uint64_t offset = 0, length = 0;
    // An empty name or one longer than 260 bytes is refused with the same message. The order
    // matters: FindNul needs the offset that ToFileOffset has just set.
    if (!layout.ToFileOffset(rva, offset) || !program.FindNul(offset, length) || length == 0 ||
        length > kLongestDllName) {
        error = "a DLL name at " + Hex(rva) + " lies outside the file or is not terminated";
        return false;
    }
    name.assign(reinterpret_cast<const char*>(program.At(offset)), size_t(length));
    return true;
}

// Descriptors follow one another until one with no name; each one is read
// through the layout, so a table that runs off its section ends in an error.
bool ReadImportTable(const ImageView& program, const ProgramLayout& layout, std::vector<std::string>& names,
                     std::string& error) {
    uint32_t table = 0;
    if (!layout.Directory(kImportDirectory, table)) return true;
    // The loop has no count to trust; it ends at a zero name field or when an address leaves the
    // stored sections. The address is summed in 64 bits, so it keeps growing by 20 and cannot wrap
    // round to the start.
    for (uint64_t i = 0;; ++i) {
        uint64_t at = 0;
        uint32_t nameRva = 0;
        if (!layout.ToFileOffset(table + kImportDescriptorSize * i, at) ||
            !program.ReadU32LE(at + 12, nameRva)) {
            error = "the import table runs outside the file";
            return false;
        }
        // Only the name field at offset 12 marks the end; the other fields of the descriptor are
        // not looked at.
        if (nameRva == 0) return true;
        std::string name;
        if (!ReadDllName(program, layout, nameRva, name, error)) return false;
        names.push_back(name);
    }
}

// Descriptors of the first delay-load form hold addresses in the loaded
// image rather than offsets from its base.
bool ReadDelayLoadTable(const ImageView& program, const ProgramLayout& layout, std::vector<std::string>& names,
                        std::string& error) {
    uint32_t table = 0;
    if (!layout.Directory(kDelayImportDirectory, table)) return true;
    for (uint64_t i = 0;; ++i) {
        uint64_t at = 0;
        uint32_t attributes = 0, nameAddress = 0;
        if (!layout.ToFileOffset(table + kDelayDescriptorSize * i, at) ||
            !program.ReadU32LE(at, attributes) || !program.ReadU32LE(at + 4, nameAddress)) {
            error = "the delay-load table runs outside the file";
            return false;
        }
        if (nameAddress == 0) return true;
        bool rvaBased = (attributes & kDelayAttributeRvaBased) != 0;
        // The address form is accepted only for 32-bit programs, as the image base is known only
        // for them. An address below the base would wrap in the subtraction further down: 0x1000
        // minus 0x400000 is no address in the image.
        if (!rvaBased && (layout.Is64Bit() || nameAddress < layout.ImageBase32())) {
            error = "a delay-load name address " + Hex(nameAddress) + " outside the image";
            return false;
        }
        std::string name;
        // With image base 0x400000, name address 0x401075 becomes 0x1075, the form ToFileOffset
        // expects.
        if (!ReadDllName(program, layout, rvaBased ? nameAddress : nameAddress - layout.ImageBase32(), name, error))
            return false;
        names.push_back(name);
    }
}
}  // namespace

bool ReadProgramImports(const ImageView& program, ProgramImports& imports, std::string& error) {
    ProgramLayout layout;
    return layout.Read(program, error) && ReadImportTable(program, layout, imports.imported, error) &&
           ReadDelayLoadTable(program, layout, imports.delayLoaded, error);
}
