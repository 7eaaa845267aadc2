/*
 * Reads a program's resource table into a tree of nodes and lays such a tree out again as the
 * bytes of a section. Reading descends from the root directory, turning each table offset into a
 * checked file offset before using it, and copies the resource data into the leaves. Writing first
 * plans the position of every directory, data entry, name and data block, then checks that the
 * format's fields can hold them, and only then fills a buffer. The size query uses the same plan,
 * so it matches what is written as long as the tree does not change in between.
 */
#include "ResourceTree.h"

#include "ImageView.h"

#include <deque>
#include <map>
#include <new>
#include <set>

namespace {
// In an entry's first word this bit marks the offset of a string name instead of a number; in its
// second word it marks a directory instead of a data entry.
const uint32_t kHighBit = 0x80000000;
const uint64_t kDirectoryHeaderSize = 16, kEntrySize = 8, kDataEntrySize = 16;
// Types, names and languages are three levels; a deeper tree is no program's.
const int kDeepestLevel = 8;

class TreeReader {
public:
    TreeReader(const PeImage& image, uint32_t rootRva) : m_image(image), m_rootRva(rootRva) {}

    bool ReadDirectory(uint32_t offset, int level, ResourceNode& node, std::string& error);

private:
    bool ReadEntry(uint32_t entryOffset, int level, ResourceNode& child, std::string& error);
    bool ReadName(uint32_t offset, std::u16string& name, std::string& error);
    bool ReadLeaf(uint32_t offset, ResourceNode& leaf, std::string& error);
    bool At(uint32_t offset, uint32_t length, uint64_t& fileOffset, std::string& error) const;
    uint32_t U32(uint64_t fileOffset) const;
    uint16_t U16(uint64_t fileOffset) const;

    const PeImage& m_image;
    uint32_t m_rootRva;
    // A tree reaches each directory and data entry once; a table that points
    // at one twice would be read over and over.
    std::set<uint32_t> m_seen;
};

// Table offsets count from the root directory, so they are turned into addresses here. The sum is
// made in 64 bits to catch an offset that would wrap past 4 GiB.
bool TreeReader::At(uint32_t offset, uint32_t length, uint64_t& fileOffset, std::string& error) const {
    uint64_t rva = uint64_t(m_rootRva) + offset;
    if (rva > 0xFFFFFFFFu || !m_image.FileOffsetOf(uint32_t(rva), length, fileOffset)) {
        error = "the resource table reaches outside its section (offset " + std::to_string(offset) + ")";
        return false;
    }
    return true;
}

// Gives 0 for a position outside the file, so callers pass only offsets that At has accepted.
uint32_t TreeReader::U32(uint64_t fileOffset) const {
    uint32_t value = 0;
    m_image.ReadU32(fileOffset, value);
    return value;
}

// Indexes the bytes directly: both must lie in the file, which At has to establish first. Bytes
// 0x34, 0x12 give 0x1234.
uint16_t TreeReader::U16(uint64_t fileOffset) const {
    const std::vector<uint8_t>& bytes = m_image.Bytes();
    return uint16_t(bytes[fileOffset] | bytes[fileOffset + 1] << 8);
}

// Calls itself by way of ReadEntry, one level deeper each time. The root is level 0, so level 8 is
// still read and level 9 refused.
bool TreeReader::ReadDirectory(uint32_t offset, int level, ResourceNode& node, std::string& error) {
    uint64_t at = 0;
    if (level > kDeepestLevel) {
        error = "the resource table nests deeper than any program's";
        return false;
    }
    if (!At(offset, kDirectoryHeaderSize, at, error)) return false;
    // Directories and data entries share this set, so a loop back to a parent ends here, and so
    // does an offset used as both kinds.
    if (!m_seen.insert(offset).second) {
        error = "the resource table reaches one directory twice";
        return false;
    }
    node.isDirectory = true;
    node.characteristics = U32(at);
    node.timeDateStamp = U32(at + 4);
    node.majorVersion = U16(at + 8);
    node.minorVersion = U16(at + 10);
    // The counts of named and numbered entries are added in 32 bits, as two full 16-bit counts
    // make 131070.
    uint32_t count = uint32_t(U16(at + 12)) + U16(at + 14);
    for (uint32_t i = 0; i < count; ++i) {
        ResourceNode child;
        // Entries follow the 16-byte header directly: for a directory at 0x40 the third one is at
        // 0x40 + 16 + 2 * 8 = 0x60.
        if (!ReadEntry(uint32_t(offset + kDirectoryHeaderSize + i * kEntrySize), level, child, error)) return false;
        node.children.push_back(std::move(child));
    }
    return true;
}

bool TreeReader::ReadEntry(uint32_t entryOffset, int level, ResourceNode& child, std::string& error) {
    uint64_t at = 0;
    if (!At(entryOffset, kEntrySize, at, error)) return false;
    uint32_t name = U32(at), target = U32(at + 4);
    if (name & kHighBit) {
        child.id.isNumber = false;
        if (!ReadName(name & ~kHighBit, child.id.name, error)) return false;
    } else {
        child.id.number = uint16_t(name);
    }
    if (target & kHighBit) return ReadDirectory(target & ~kHighBit, level + 1, child, error);
    return ReadLeaf(target, child, error);
}

bool TreeReader::ReadName(uint32_t offset, std::u16string& name, std::string& error) {
    uint64_t at = 0;
    if (!At(offset, 2, at, error)) return false;
    uint16_t length = U16(at);
    // The length must be read before the whole string can be checked. It counts UTF-16 units, and
    // no terminator follows them. Names are not put in m_seen, so entries may share one string.
    if (!At(offset, 2 + uint32_t(length) * 2, at, error)) return false;
    for (uint16_t i = 0; i < length; ++i) name += char16_t(U16(at + 2 + uint64_t(i) * 2));
    return true;
}

bool TreeReader::ReadLeaf(uint32_t offset, ResourceNode& leaf, std::string& error) {
    uint64_t at = 0;
    if (!At(offset, kDataEntrySize, at, error)) return false;
    if (!m_seen.insert(offset).second) {
        error = "the resource table reaches one resource twice";
        return false;
    }
    leaf.isDirectory = false;
    // Unlike the table's other positions, this is an address in the program rather than an offset
    // from the root, so it goes to FileOffsetOf without At.
    uint32_t dataRva = U32(at), size = U32(at + 4);
    leaf.codePage = U32(at + 8);
    leaf.reserved = U32(at + 12);
    uint64_t dataAt = 0;
    // The address of an empty resource is not checked; dataAt then stays 0 and the copy below
    // takes no bytes.
    if (size != 0 && !m_image.FileOffsetOf(dataRva, size, dataAt)) {
        error = "a resource's data reaches outside the program's sections";
        return false;
    }
    const std::vector<uint8_t>& bytes = m_image.Bytes();
    leaf.data.assign(bytes.begin() + long(dataAt), bytes.begin() + long(dataAt + size));
    return true;
}

// Offsets of every part of the section, assigned in writing order, counted in
// 64 bits: a large payload must be refused, never wrapped.
struct SectionPlan {
    std::vector<const ResourceNode*> directories;  // breadth first
    std::vector<const ResourceNode*> leaves;       // in the order their entries appear
    std::vector<const ResourceNode*> named;        // entries with string ids, same order
    // The keys are node addresses, so the tree must stay in place and unchanged while the plan is
    // used.
    std::map<const ResourceNode*, uint64_t> directoryAt, leafAt, nameAt, dataAt;
    uint64_t tableSize = 0;  // directories, data entries and names, before the data
    uint64_t size = 0;
};

size_t NamedCount(const ResourceNode& directory) {
    size_t named = 0;
    for (const ResourceNode& child : directory.children) named += child.id.isNumber ? 0 : 1;
    return named;
}

// Entries with string ids come first in a directory, as the format requires.
std::vector<const ResourceNode*> OrderedChildren(const ResourceNode& directory) {
    // Within each group the children keep their own order. Nothing is sorted, so the order in the
    // tree is the order in the file.
    std::vector<const ResourceNode*> ordered;
    for (const ResourceNode& child : directory.children)
        if (!child.id.isNumber) ordered.push_back(&child);
    for (const ResourceNode& child : directory.children)
        if (child.id.isNumber) ordered.push_back(&child);
    return ordered;
}

// Walks the tree breadth first, then hands out offsets by kind. For one type named "ICON" with one
// numbered name and one language, the three directories lie at 0, 24 and 48, the data entry at 72
// and the name at 88. The name takes 2 + 4 * 2 bytes and ends at 98, so the data starts at 104.
SectionPlan PlanSection(const ResourceNode& root) {
    SectionPlan plan;
    std::deque<const ResourceNode*> queue = {&root};
    while (!queue.empty()) {
        const ResourceNode* directory = queue.front();
        queue.pop_front();
        plan.directories.push_back(directory);
        for (const ResourceNode* child : OrderedChildren(*directory)) {
            if (!child->id.isNumber) plan.named.push_back(child);
            if (child->isDirectory) queue.push_back(child);
            else plan.leaves.push_back(child);
        }
    }
    uint64_t at = 0;
    for (const ResourceNode* directory : plan.directories) {
        plan.directoryAt[directory] = at;
        at += kDirectoryHeaderSize + directory->children.size() * kEntrySize;
    }
    for (const ResourceNode* leaf : plan.leaves) {
        plan.leafAt[leaf] = at;
        at += kDataEntrySize;
    }
    for (const ResourceNode* node : plan.named) {
        plan.nameAt[node] = at;
        at += 2 + node->id.name.size() * 2;
    }
    plan.tableSize = at;
    for (const ResourceNode* leaf : plan.leaves) {
        // The padding keeps each block on a multiple of 8 counted from the section's start; the
        // last block gets none after it.
        at = AlignUp(at, 8);
        plan.dataAt[leaf] = at;
        at += leaf->data.size();
    }
    plan.size = at;
    return plan;
}

// What the format's fields cannot hold: a directory's two counts are 16 bits,
// the offsets of directories and names lose their top bit to the flag that
// marks them, and a data entry holds its data's address in 32 bits.
bool CheckPlanFits(const SectionPlan& plan, uint32_t sectionRva, std::string& error) {
    for (const ResourceNode* directory : plan.directories) {
        size_t named = NamedCount(*directory);
        if (named > 0xFFFF || directory->children.size() - named > 0xFFFF) {
            error = "a resource directory would hold " + std::to_string(directory->children.size()) +
                    " entries; a directory counts at most 65535 of each kind";
            return false;
        }
    }
    // Only the tables and names must stay below 2 GiB, because only their offsets share a word
    // with the flag. Data is reached by a full 32-bit address.
    if (plan.tableSize >= kHighBit) {
        error = "the resource table would be " + std::to_string(plan.tableSize) +
                " bytes; its offsets hold less than 2 GiB";
        return false;
    }
    if (uint64_t(sectionRva) + plan.size > 0xFFFFFFFFu) {
        error = "the resource section would be " + std::to_string(plan.size) +
                " bytes, which reaches past the 4 GiB a program's addresses hold";
        return false;
    }
    return true;
}

void PutU16(std::vector<uint8_t>& out, uint64_t at, uint16_t value) {
    ImageView(out.data(), out.size()).WriteU16LE(at, value);
}
void PutU32(std::vector<uint8_t>& out, uint64_t at, uint32_t value) {
    ImageView(out.data(), out.size()).WriteU32LE(at, value);
}

// Fills one directory at its planned place; out must already have its full size. The children are
// ordered by the same function as in the plan.
void WriteDirectory(const SectionPlan& plan, const ResourceNode& directory, std::vector<uint8_t>& out) {
    uint64_t at = plan.directoryAt.at(&directory);
    PutU32(out, at, directory.characteristics);
    PutU32(out, at + 4, directory.timeDateStamp);
    PutU16(out, at + 8, directory.majorVersion);
    PutU16(out, at + 10, directory.minorVersion);
    uint16_t namedCount = uint16_t(NamedCount(directory));  // CheckPlanFits saw that it fits
    PutU16(out, at + 12, namedCount);
    PutU16(out, at + 14, uint16_t(directory.children.size() - namedCount));
    at += kDirectoryHeaderSize;
    for (const ResourceNode* child : OrderedChildren(directory)) {
        // A name planned at 88 is written as 0x80000058 and a directory at 24 as 0x80000018, while
        // a data entry at 72 is plain 0x48.
        PutU32(out, at, child->id.isNumber ? child->id.number : kHighBit | uint32_t(plan.nameAt.at(child)));
        PutU32(out, at + 4,
               child->isDirectory ? kHighBit | uint32_t(plan.directoryAt.at(child)) : uint32_t(plan.leafAt.at(child)));
        at += kEntrySize;
    }
}
}  // namespace

ResourceId ResourceId::Number(uint16_t number) {
    ResourceId id;
    id.number = number;
    return id;
}

// Each character becomes one UTF-16 unit, which is right only for ASCII text.
ResourceId ResourceId::Name(const std::string& ascii) {
    ResourceId id;
    id.isNumber = false;
    id.name.assign(ascii.begin(), ascii.end());
    return id;
}

// Only the field in use is compared, so the number 1 and the name "1" differ. Names are compared
// with case.
bool ResourceId::operator==(const ResourceId& other) const {
    return isNumber == other.isNumber && (isNumber ? number == other.number : name == other.name);
}

// Gives the first match, or null. The pointer refers to the element inside children and is valid
// no longer than that element.
ResourceNode* ResourceNode::Child(const ResourceId& id) {
    for (ResourceNode& child : children)
        if (child.id == id) return &child;
    return nullptr;
}

const ResourceNode* ResourceNode::Child(const ResourceId& id) const {
    for (const ResourceNode& child : children)
        if (child.id == id) return &child;
    return nullptr;
}

bool ReadResourceTree(const PeImage& image, ResourceNode& root, std::string& error) {
    PeDirectory directory = image.Directory(kDirectoryResources);
    if (directory.rva == 0 || directory.size == 0) {
        error = "the program has no resources";
        return false;
    }
    // The old contents of root are dropped before reading; after a failure it may hold part of the
    // tree.
    root = ResourceNode();
    return TreeReader(image, directory.rva).ReadDirectory(0, 0, root, error);
}

// Plans the section without allocating it, so a caller can test its limits first.
uint64_t ResourceSectionSize(const ResourceNode& root) { return PlanSection(root).size; }

bool WriteResourceSection(const ResourceNode& root, uint32_t sectionRva, std::vector<uint8_t>& out,
                          std::string& error) {
    SectionPlan plan = PlanSection(root);
    if (!CheckPlanFits(plan, sectionRva, error)) return false;
    try {
        // The zero fill also supplies the padding between data blocks, which nothing writes later.
        out.assign(size_t(plan.size), 0);
    } catch (const std::bad_alloc&) {
        error = "no memory for a resource section of " + std::to_string(plan.size) + " bytes";
        return false;
    }
    for (const ResourceNode* directory : plan.directories) WriteDirectory(plan, *directory, out);
    for (const ResourceNode* leaf : plan.leaves) {
        uint64_t at = plan.leafAt.at(leaf);
        // The data entry needs an address, so the section's own is added: offset 104 in a section
        // at 0x5000 becomes 0x5068.
        PutU32(out, at, uint32_t(sectionRva + plan.dataAt.at(leaf)));
        PutU32(out, at + 4, uint32_t(leaf->data.size()));
        PutU32(out, at + 8, leaf->codePage);
        PutU32(out, at + 12, leaf->reserved);
        std::copy(leaf->data.begin(), leaf->data.end(), out.begin() + long(plan.dataAt.at(leaf)));
    }
    for (const ResourceNode* node : plan.named) {
        uint64_t at = plan.nameAt.at(node);
        PutU16(out, at, uint16_t(node->id.name.size()));
        for (size_t i = 0; i < node->id.name.size(); ++i) PutU16(out, at + 2 + i * 2, uint16_t(node->id.name[i]));
    }
    return true;
}
