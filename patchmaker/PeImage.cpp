/*
 * Takes the bytes of a Windows program, records where its headers, data directories and sections
 * lie, and later changes header fields in place. Reading runs in two steps, headers first, because
 * the section step depends on the table position and header size found by the first. The setters
 * write into the same bytes and also refresh the copy in memory wherever one is kept, so that
 * later lookups agree with the file. Translating an address goes through the section list to a
 * file offset. Splicing moves stored bytes but no pointers, so its caller must correct the section
 * headers and store the checksum last.
 */
#include "PeImage.h"

#include "ImageView.h"
#include "PeChecksum.h"

namespace {
const uint16_t kDosSignature = 0x5A4D;      // "MZ"
const uint32_t kPeSignature = 0x00004550;   // "PE\0\0"
const uint16_t kMagicPe32 = 0x010B, kMagicPe32Plus = 0x020B;
const uint64_t kCoffHeaderSize = 20, kSectionHeaderSize = 40;

// Offsets inside the DOS, COFF and optional headers and a section header.
const uint64_t kDosNewHeader = 0x3C;
const uint64_t kCoffMachine = 0, kCoffSectionCount = 2, kCoffSymbolTable = 8, kCoffOptionalSize = 16,
               kCoffCharacteristics = 18;
// These fields sit at the same offsets in 32-bit and 64-bit images; only the directory count and
// the table after it differ.
const uint64_t kOptMagic = 0, kOptInitializedData = 8, kOptSectionAlignment = 32, kOptFileAlignment = 36,
               kOptSizeOfImage = 56, kOptSizeOfHeaders = 60, kOptChecksum = 64, kOptSubsystem = 68;
const uint64_t kOptDirectoryCount32 = 92, kOptDirectoryCount64 = 108;
const uint64_t kSecVirtualSize = 8, kSecVirtualAddress = 12, kSecRawSize = 16, kSecRawPointer = 20,
               kSecRelocations = 24, kSecLineNumbers = 28, kSecCharacteristics = 36;

// Clearing the lowest set bit leaves zero for a power of two: 0x200 & 0x1FF is 0, while 0x300 &
// 0x2FF is 0x200. Zero is refused separately, since the mask test alone would accept it.
bool IsPowerOfTwo(uint32_t value) { return value != 0 && (value & (value - 1)) == 0; }

// A view holds the buffer's address and length, so one made before Splice must not be used after
// it.
ImageView ViewOf(std::vector<uint8_t>& bytes) { return ImageView(bytes.data(), bytes.size()); }
}  // namespace

// Both lists are emptied first, so an object can read a second program. After a false return the
// fields may be partly filled and describe no usable image.
bool PeImage::Read(std::vector<uint8_t> bytes, std::string& error) {
    m_bytes = std::move(bytes);
    m_directories.clear();
    m_sections.clear();
    return ReadHeaders(error) && ReadSections(error);
}

bool PeImage::ReadHeaders(std::string& error) {
    ImageView view = ViewOf(m_bytes);
    uint16_t dosSignature = 0, optionalSize = 0, magic = 0;
    uint32_t newHeader = 0, peSignature = 0;
    if (!view.ReadU16LE(0, dosSignature) || dosSignature != kDosSignature ||
        !view.ReadU32LE(kDosNewHeader, newHeader) || !view.ReadU32LE(newHeader, peSignature) ||
        peSignature != kPeSignature) {
        error = "not a Windows program (no PE header)";
        return false;
    }
    // The sums are made in 64 bits, so a header offset near 4 GiB cannot wrap round to the start
    // of the file.
    m_coffHeader = uint64_t(newHeader) + 4;
    m_optionalHeader = m_coffHeader + kCoffHeaderSize;
    if (!view.ReadU16LE(m_coffHeader + kCoffMachine, m_machine) ||
        !view.ReadU32LE(m_coffHeader + kCoffSymbolTable, m_symbolTablePointer) ||
        !view.ReadU16LE(m_coffHeader + kCoffOptionalSize, optionalSize) ||
        !view.ReadU16LE(m_coffHeader + kCoffCharacteristics, m_characteristics) ||
        !view.ReadU16LE(m_optionalHeader + kOptMagic, magic) || (magic != kMagicPe32 && magic != kMagicPe32Plus)) {
        error = "not a Windows program (no optional header of a PE image)";
        return false;
    }
    // The 64-bit header has wider stack and heap sizes before the count, which puts it 16 bytes
    // further on.
    uint64_t countOffset = magic == kMagicPe32 ? kOptDirectoryCount32 : kOptDirectoryCount64;
    uint32_t directoryCount = 0;
    // The directories must fit in the optional header's declared size as well as in the file. With
    // 16 directories a 32-bit header needs 92 + 4 + 16 * 8 = 224 bytes, a 64-bit one 240.
    if (!view.ReadU32LE(m_optionalHeader + kOptInitializedData, m_sizeOfInitializedData) ||
        !view.ReadU32LE(m_optionalHeader + kOptSectionAlignment, m_sectionAlignment) ||
        !view.ReadU32LE(m_optionalHeader + kOptFileAlignment, m_fileAlignment) ||
        !view.ReadU32LE(m_optionalHeader + kOptSizeOfHeaders, m_sizeOfHeaders) ||
        !view.ReadU16LE(m_optionalHeader + kOptSubsystem, m_subsystem) ||
        !view.ReadU32LE(m_optionalHeader + countOffset, directoryCount) ||
        countOffset + 4 + uint64_t(directoryCount) * 8 > optionalSize ||
        !view.Contains(m_optionalHeader, optionalSize)) {
        error = "the optional header reaches outside the file or its own size";
        return false;
    }
    // AlignUp works by masking with alignment - 1, which gives multiples only for a power of two.
    if (!IsPowerOfTwo(m_sectionAlignment) || !IsPowerOfTwo(m_fileAlignment) || m_sectionAlignment < m_fileAlignment) {
        error = "the section or file alignment is not a power of two";
        return false;
    }
    m_directoryTable = m_optionalHeader + countOffset + 4;
    for (uint32_t i = 0; i < directoryCount; ++i) {
        PeDirectory directory;
        // The results go unchecked because the whole table was found to lie inside the file above.
        view.ReadU32LE(m_directoryTable + i * 8, directory.rva);
        view.ReadU32LE(m_directoryTable + i * 8 + 4, directory.size);
        m_directories.push_back(directory);
    }
    // The section table starts where the declared optional header size ends, even if that is
    // beyond the last directory.
    m_sectionTable = m_optionalHeader + optionalSize;
    return true;
}

bool PeImage::ReadSections(std::string& error) {
    ImageView view = ViewOf(m_bytes);
    uint16_t count = 0;
    view.ReadU16LE(m_coffHeader + kCoffSectionCount, count);
    uint64_t tableEnd = m_sectionTable + uint64_t(count) * kSectionHeaderSize;
    // This one check covers all the reads in the loop, including the name bytes reached through a
    // plain pointer.
    if (!view.Contains(m_sectionTable, tableEnd - m_sectionTable) || tableEnd > m_sizeOfHeaders) {
        error = "the section table reaches outside the headers";
        return false;
    }
    for (uint16_t i = 0; i < count; ++i) {
        uint64_t at = m_sectionTable + uint64_t(i) * kSectionHeaderSize;
        PeSection section;
        const unsigned char* name = view.At(at);
        // A name of exactly eight bytes has no terminating zero, so the count has to end the loop.
        for (int k = 0; k < 8 && name[k]; ++k) section.name += char(name[k]);
        view.ReadU32LE(at + kSecVirtualSize, section.virtualSize);
        view.ReadU32LE(at + kSecVirtualAddress, section.virtualAddress);
        view.ReadU32LE(at + kSecRawSize, section.rawSize);
        view.ReadU32LE(at + kSecRawPointer, section.rawPointer);
        view.ReadU32LE(at + kSecRelocations, section.relocationsPointer);
        view.ReadU32LE(at + kSecLineNumbers, section.lineNumbersPointer);
        view.ReadU32LE(at + kSecCharacteristics, section.characteristics);
        // A section with no stored bytes may have any raw pointer; it is not looked at.
        if (section.rawSize != 0 && !view.Contains(section.rawPointer, section.rawSize)) {
            error = "section " + section.name + " reaches outside the file";
            return false;
        }
        m_sections.push_back(section);
    }
    return true;
}

// An index past the table gives an empty directory, so callers need only test for size 0.
PeDirectory PeImage::Directory(size_t index) const {
    return index < m_directories.size() ? m_directories[index] : PeDirectory();
}

int PeImage::SectionOf(uint32_t rva) const {
    for (size_t i = 0; i < m_sections.size(); ++i) {
        const PeSection& s = m_sections[i];
        // A virtual size of zero falls back to the stored size. Comparing the distance from the
        // start avoids an overflow at the top of the address range.
        uint32_t extent = s.virtualSize ? s.virtualSize : s.rawSize;
        if (rva >= s.virtualAddress && rva - s.virtualAddress < extent) return int(i);
    }
    return -1;
}

bool PeImage::FileOffsetOf(uint32_t rva, uint32_t length, uint64_t& offset) const {
    int index = SectionOf(rva);
    if (index < 0) return false;
    const PeSection& s = m_sections[size_t(index)];
    uint64_t inSection = rva - s.virtualAddress;
    // A section can be larger in memory than in the file, and its tail then has no file offset.
    // With 0x400 stored bytes at file offset 0x1200 and address 0x3000, address 0x3010 gives
    // 0x1210, and at most 0x3F0 bytes can be asked for there.
    if (inSection > s.rawSize || length > s.rawSize - inSection) return false;
    offset = s.rawPointer + inSection;
    return true;
}

bool PeImage::ReadU32(uint64_t offset, uint32_t& value) const {
    return ImageView(const_cast<unsigned char*>(m_bytes.data()), m_bytes.size()).ReadU32LE(offset, value);
}

// Only the two sizes and two positions reach the file; other changed members would alter just the
// copy in memory. Start from the existing section, and keep index below the section count.
void PeImage::SetSection(size_t index, const PeSection& section) {
    ImageView view = ViewOf(m_bytes);
    uint64_t at = m_sectionTable + index * kSectionHeaderSize;
    view.WriteU32LE(at + kSecVirtualSize, section.virtualSize);
    view.WriteU32LE(at + kSecVirtualAddress, section.virtualAddress);
    view.WriteU32LE(at + kSecRawSize, section.rawSize);
    view.WriteU32LE(at + kSecRawPointer, section.rawPointer);
    m_sections[index] = section;
}

void PeImage::SetDirectory(size_t index, const PeDirectory& directory) {
    ImageView view = ViewOf(m_bytes);
    view.WriteU32LE(m_directoryTable + index * 8, directory.rva);
    view.WriteU32LE(m_directoryTable + index * 8 + 4, directory.size);
    m_directories[index] = directory;
}

void PeImage::SetSymbolTablePointer(uint32_t pointer) {
    ViewOf(m_bytes).WriteU32LE(m_coffHeader + kCoffSymbolTable, pointer);
    m_symbolTablePointer = pointer;
}

void PeImage::SetSizeOfImage(uint32_t size) { ViewOf(m_bytes).WriteU32LE(m_optionalHeader + kOptSizeOfImage, size); }

void PeImage::SetSizeOfInitializedData(uint32_t size) {
    ViewOf(m_bytes).WriteU32LE(m_optionalHeader + kOptInitializedData, size);
    m_sizeOfInitializedData = size;
}

// Everything from end onwards moves by the difference in length: 0x800 bytes in place of 0x600
// move it by 0x200. The stored header offsets stay valid only while start lies past the headers.
void PeImage::Splice(uint64_t start, uint64_t end, const std::vector<uint8_t>& bytes) {
    m_bytes.erase(m_bytes.begin() + long(start), m_bytes.begin() + long(end));
    m_bytes.insert(m_bytes.begin() + long(start), bytes.begin(), bytes.end());
}

// PeChecksum skips the field itself, so its old value does not matter. Any write after this makes
// the stored sum stale.
void PeImage::UpdateChecksum() {
    uint64_t field = m_optionalHeader + kOptChecksum;
    ViewOf(m_bytes).WriteU32LE(field, PeChecksum(m_bytes, field));
}
