/*
 * Replaces a program's resource section with one built from a resource tree, and shifts whatever
 * is stored or loaded after it. A run first finds the old section and checks that sections,
 * directories, debug data and symbols allow the move, then builds the new bytes, and only then
 * changes the image. A copy of the old section header serves as the fixed reference for every
 * shift, because the image's own header is overwritten on the way. The image size and checksum are
 * worked out after the moves they depend on.
 */
#include "ResourceSectionSwap.h"

#include <algorithm>

namespace {
const uint64_t kDebugEntrySize = 28, kDebugEntryRawPointer = 24;

// The names follow the fixed order of the format's directory table and serve only for messages.
const char* DirectoryName(size_t index) {
    static const char* const names[] = {"export",     "import",     "resource", "exception", "certificate",
                                        "base relocation", "debug", "architecture", "global pointer", "TLS",
                                        "load configuration", "bound import", "import address", "delay import",
                                        "runtime header", "reserved"};
    return index < sizeof names / sizeof names[0] ? names[index] : "unknown";
}

// Serves one run on one image: m_index and m_old are filled by FindResourceSection, and the other
// checks and the moves rely on them.
class Swap {
public:
    explicit Swap(PeImage& image) : m_image(image) {}
    bool Run(const ResourceNode& resources, std::string& error);

private:
    bool FindResourceSection(std::string& error);
    bool CheckFollowingSections(std::string& error) const;
    bool CheckDirectories(std::string& error) const;
    bool CheckDebugData(std::string& error) const;
    void MoveFollowingSections(int64_t rvaShift, int64_t fileShift);
    uint32_t SizeOfImage() const;

    PeImage& m_image;
    size_t m_index = 0;  // the resource section
    PeSection m_old;
};

bool Swap::FindResourceSection(std::string& error) {
    PeDirectory directory = m_image.Directory(kDirectoryResources);
    int index = m_image.SectionOf(directory.rva);
    // The new section is written with its root directory at offset 0, so the old table must also
    // start exactly at its section's address.
    if (directory.size == 0 || index < 0 || m_image.Sections()[size_t(index)].virtualAddress != directory.rva) {
        error = "the resource table does not begin a section of its own";
        return false;
    }
    m_index = size_t(index);
    m_old = m_image.Sections()[m_index];
    // An uneven size would make the file shift uneven and push later sections off their alignment:
    // going from 0x5F0 to 0x800 bytes moves them by 0x210. It does no harm when nothing is stored
    // behind the section.
    if (m_old.rawSize % m_image.FileAlignment() != 0 && m_old.rawPointer + m_old.rawSize < m_image.Bytes().size()) {
        error = "the resource section's stored size is not a multiple of the file alignment";
        return false;
    }
    return true;
}

// The sections after the resources change their addresses: only those the
// loader may drop after loading (base relocations, debugging data) can.
bool Swap::CheckFollowingSections(std::string& error) const {
    const std::vector<PeSection>& sections = m_image.Sections();
    uint64_t oldEnd = uint64_t(m_old.rawPointer) + m_old.rawSize;
    for (size_t i = 0; i < sections.size(); ++i) {
        const PeSection& s = sections[i];
        if (i == m_index) continue;
        bool after = i > m_index;
        if (after && !(s.characteristics & kSectionDiscardable)) {
            error = "section " + s.name + " follows the resources and is used while the program runs";
            return false;
        }
        if (after && s.virtualAddress < m_old.virtualAddress) {
            error = "section " + s.name + " is loaded out of the order of the section table";
            return false;
        }
        // The splice moves all bytes behind the resources, but only sections later in the table
        // get new pointers, so file order and table order must agree. Sections without stored
        // bytes are exempt.
        bool storedAfter = s.rawSize != 0 && s.rawPointer >= oldEnd;
        bool storedBefore = s.rawSize == 0 || uint64_t(s.rawPointer) + s.rawSize <= m_old.rawPointer;
        if ((after && !storedAfter && s.rawSize != 0) || (!after && !storedBefore)) {
            error = "section " + s.name + " is stored out of the order of the section table";
            return false;
        }
        // These are file offsets too, and the move does not adjust them.
        if (i >= m_index && (s.relocationsPointer != 0 || s.lineNumbersPointer != 0)) {
            error = "section " + s.name + " carries object-file relocations or line numbers";
            return false;
        }
    }
    return true;
}

bool Swap::CheckDirectories(std::string& error) const {
    // A signature covers the file's contents and would not match after the swap. This directory
    // holds a file offset rather than a loaded address, so the loop below leaves it out.
    if (m_image.Directory(kDirectorySecurity).size != 0) {
        error = "the program is signed; pack the unsigned program and sign the result";
        return false;
    }
    for (size_t i = 0; i < m_image.DirectoryCount(); ++i) {
        PeDirectory directory = m_image.Directory(i);
        if (i == kDirectoryResources || i == kDirectorySecurity || directory.size == 0) continue;
        int section = m_image.SectionOf(directory.rva);
        // SectionOf gives -1 for a table outside the sections, such as one in the headers. The
        // cast keeps the comparison signed, so that -1 counts as not moving.
        bool moves = section >= int(m_index);
        // The base relocations may lie behind the resources because MoveFollowingSections corrects
        // their entry, but not inside the section that is being replaced.
        if (moves && (i != kDirectoryBaseRelocations || section == int(m_index))) {
            error = std::string("the ") + DirectoryName(i) + " table lies in or after the resource section";
            return false;
        }
    }
    return true;
}

// Debug directory entries point at their data by file offset as well.
bool Swap::CheckDebugData(std::string& error) const {
    PeDirectory directory = m_image.Directory(kDirectoryDebug);
    // Only whole entries are read: a size of 84 gives three, at 0, 28 and 56. Without a debug
    // table the size is 0 and the check passes.
    for (uint64_t at = 0; at + kDebugEntrySize <= directory.size; at += kDebugEntrySize) {
        uint64_t entry = 0;
        uint32_t rawPointer = 0;
        if (!m_image.FileOffsetOf(uint32_t(directory.rva + at), uint32_t(kDebugEntrySize), entry) ||
            !m_image.ReadU32(entry + kDebugEntryRawPointer, rawPointer)) {
            error = "the debug table reaches outside its section";
            return false;
        }
        if (rawPointer >= m_old.rawPointer) {
            error = "the debug table points at data stored after the resources";
            return false;
        }
    }
    return true;
}

// The shifts are signed because the new section may be smaller than the old one. Positions are
// compared with m_old, since the image already holds the updated resource header.
void Swap::MoveFollowingSections(int64_t rvaShift, int64_t fileShift) {
    for (size_t i = m_index + 1; i < m_image.Sections().size(); ++i) {
        PeSection s = m_image.Sections()[i];
        s.virtualAddress = uint32_t(int64_t(s.virtualAddress) + rvaShift);
        if (s.rawSize != 0) s.rawPointer = uint32_t(int64_t(s.rawPointer) + fileShift);
        m_image.SetSection(i, s);
    }
    PeDirectory relocations = m_image.Directory(kDirectoryBaseRelocations);
    if (relocations.size != 0 && relocations.rva > m_old.virtualAddress) {
        relocations.rva = uint32_t(int64_t(relocations.rva) + rvaShift);
        m_image.SetDirectory(kDirectoryBaseRelocations, relocations);
    }
    uint64_t oldEnd = uint64_t(m_old.rawPointer) + m_old.rawSize;
    // A pointer of 0, meaning no symbol table, lies below oldEnd and stays as it is.
    if (m_image.SymbolTablePointer() >= oldEnd)
        m_image.SetSymbolTablePointer(uint32_t(int64_t(m_image.SymbolTablePointer()) + fileShift));
}

// Takes the highest section end, rounded up to the section alignment: 0x1234 bytes at 0x5000 with
// alignment 0x1000 end at 0x7000. It must run after the sections have their new addresses.
uint32_t Swap::SizeOfImage() const {
    uint64_t end = 0;
    for (const PeSection& s : m_image.Sections()) {
        uint32_t extent = s.virtualSize ? s.virtualSize : s.rawSize;
        end = std::max(end, AlignUp(uint64_t(s.virtualAddress) + extent, m_image.SectionAlignment()));
    }
    return uint32_t(end);
}

// Every return of false comes before the splice, so a refused swap leaves the image as it was.
bool Swap::Run(const ResourceNode& resources, std::string& error) {
    if (!FindResourceSection(error) || !CheckFollowingSections(error) || !CheckDirectories(error) ||
        !CheckDebugData(error))
        return false;
    uint64_t oldEnd = uint64_t(m_old.rawPointer) + m_old.rawSize;
    uint32_t symbols = m_image.SymbolTablePointer();
    if (symbols != 0 && symbols >= m_old.rawPointer && symbols < oldEnd) {
        error = "the symbol table lies inside the resource section";
        return false;
    }

    // The limits first: the section is allocated only once it is known to fit.
    uint64_t usedSize = ResourceSectionSize(resources);
    // For 0x1234 used bytes and a file alignment of 0x200, the section takes 0x1400 bytes in the
    // file.
    uint64_t storedSize = AlignUp(usedSize, m_image.FileAlignment());
    uint64_t newNextRva = AlignUp(m_old.virtualAddress + usedSize, m_image.SectionAlignment());
    if (newNextRva > 0xFFFFFFFFu || m_image.Bytes().size() - m_old.rawSize + storedSize > 0xFFFFFFFFu) {
        error = "the program would grow past 4 GiB";
        return false;
    }
    std::vector<uint8_t> section;
    if (!WriteResourceSection(resources, m_old.virtualAddress, section, error)) return false;
    section.resize(storedSize, 0);

    int64_t rvaShift = 0;
    // The next section is placed directly behind the new resources and the rest keep their
    // distance from it. If it was at 0x6000 and must go to 0x7000, one at 0x8000 goes to 0x9000.
    if (m_index + 1 < m_image.Sections().size())
        rvaShift = int64_t(newNextRva) - int64_t(m_image.Sections()[m_index + 1].virtualAddress);
    int64_t fileShift = int64_t(storedSize) - int64_t(m_old.rawSize);

    m_image.Splice(m_old.rawPointer, oldEnd, section);
    PeSection updated = m_old;
    updated.virtualSize = uint32_t(usedSize);
    updated.rawSize = uint32_t(storedSize);
    m_image.SetSection(m_index, updated);
    MoveFollowingSections(rvaShift, fileShift);
    // The directory states the used size, without the padding that fills the section up to the
    // file alignment.
    m_image.SetDirectory(kDirectoryResources, PeDirectory{m_old.virtualAddress, uint32_t(usedSize)});
    m_image.SetSizeOfImage(SizeOfImage());
    // This header field totals stored sizes, so it changes by the file shift, and only if the
    // section is counted as initialized data.
    if (m_old.characteristics & kSectionInitializedData)
        m_image.SetSizeOfInitializedData(uint32_t(int64_t(m_image.SizeOfInitializedData()) + fileShift));
    // Comes last because the sum covers every header field and byte changed above.
    m_image.UpdateChecksum();
    return true;
}
}  // namespace

bool SwapResourceSection(PeImage& image, const ResourceNode& resources, std::string& error) {
    return Swap(image).Run(resources, error);
}
