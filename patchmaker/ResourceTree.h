#pragma once
// A program's resources as the tree its resource section stores: a root
// directory of types, each a directory of names, each a directory of
// languages whose entries hold the data. Directories keep their stored
// header fields and their entries' order, leaves their data and code page,
// so that a tree read from a program and written again describes the same
// resources byte for byte.
#include "PeImage.h"

#include <cstdint>
#include <string>
#include <vector>

// A type, name or language: a number, or a UTF-16 string.
struct ResourceId {
    bool isNumber = true;
    uint16_t number = 0;
    std::u16string name;

    static ResourceId Number(uint16_t number);
    static ResourceId Name(const std::string& ascii);
    bool operator==(const ResourceId& other) const;
};

struct ResourceNode {
    ResourceId id;  // the entry's id in its parent directory (none for the root)
    bool isDirectory = true;
    // A directory's stored header fields and its entries.
    uint32_t characteristics = 0;
    uint32_t timeDateStamp = 0;
    uint16_t majorVersion = 0;
    uint16_t minorVersion = 0;
    std::vector<ResourceNode> children;
    // A leaf's data, as its data entry describes it.
    std::vector<uint8_t> data;
    uint32_t codePage = 0;
    uint32_t reserved = 0;

    // The child with id, or nullptr.
    ResourceNode* Child(const ResourceId& id);
    const ResourceNode* Child(const ResourceId& id) const;
};

// Reads the resource tree of image. False and the reason when it has none or
// when an offset, a string or a data range reaches outside the image.
bool ReadResourceTree(const PeImage& image, ResourceNode& root, std::string& error);

// The number of bytes WriteResourceSection writes for tree, counted in 64 bits
// so that a size no section can have is seen before anything is allocated.
uint64_t ResourceSectionSize(const ResourceNode& root);

// The bytes of a resource section holding tree, for a section loaded at
// sectionRva: directories first (breadth first), then the data entries, the
// name strings and the data, each data block aligned to 8 bytes. False and
// the reason, before anything is allocated, when the format's fields cannot
// hold the tree (a directory of more than 65535 entries of a kind, a section
// reaching past 4 GiB of addresses); also when there is no memory for it.
bool WriteResourceSection(const ResourceNode& root, uint32_t sectionRva, std::vector<uint8_t>& out,
                          std::string& error);
