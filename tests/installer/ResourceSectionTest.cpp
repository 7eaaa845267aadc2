// The resource section's plan against the fields that address it: a tree the
// format cannot hold is refused before the section is allocated, never
// written with offsets cut to 32 or 16 bits.
#include "ResourceTree.h"

#include <gtest/gtest.h>

namespace {
ResourceNode Leaf(uint16_t language, size_t size) {
    ResourceNode leaf;
    leaf.id = ResourceId::Number(language);
    leaf.isDirectory = false;
    leaf.data.assign(size, 0xAB);
    return leaf;
}

// type "DAT" / name 132 / the given languages.
ResourceNode TreeOf(std::vector<ResourceNode> leaves) {
    ResourceNode name;
    name.id = ResourceId::Number(132);
    name.children = std::move(leaves);
    ResourceNode type;
    type.id = ResourceId::Name("DAT");
    type.children.push_back(std::move(name));
    ResourceNode root;
    root.children.push_back(std::move(type));
    return root;
}

std::vector<ResourceNode> Languages(size_t count, size_t size) {
    std::vector<ResourceNode> leaves;
    for (size_t i = 0; i < count; ++i) leaves.push_back(Leaf(uint16_t(i), size));
    return leaves;
}

TEST(ResourceSectionTest, RefusesWhatItsFieldsCannotHoldBeforeAllocating) {
    const uint32_t kTop = 0xFFFFF000;  // the last page below 4 GiB of addresses
    const struct {
        const char* what;
        ResourceNode tree;
        uint32_t sectionRva;
        const char* refusal;  // part of the reason, or none when written
    } cases[] = {
        {"a small tree low in the image", TreeOf(Languages(2, 100)), 0x1000, nullptr},
        {"a tree that ends just below 4 GiB", TreeOf(Languages(1, 3000)), kTop, nullptr},
        {"data that would reach past 4 GiB", TreeOf(Languages(1, 5000)), kTop, "reaches past the 4 GiB"},
        {"data past 4 GiB in the second leaf", TreeOf(Languages(2, 2400)), kTop, "reaches past the 4 GiB"},
        {"65535 entries in one directory", TreeOf(Languages(65535, 0)), 0x1000, nullptr},
        {"65536 entries in one directory", TreeOf(Languages(65536, 0)), 0x1000, "65535 of each kind"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> section;
        std::string error;
        bool written = WriteResourceSection(c.tree, c.sectionRva, section, error);
        EXPECT_EQ(written, c.refusal == nullptr) << error;
        if (c.refusal) {
            EXPECT_NE(error.find(c.refusal), std::string::npos) << error;
            EXPECT_TRUE(section.empty());
            continue;
        }
        EXPECT_EQ(section.size(), ResourceSectionSize(c.tree));
        EXPECT_LE(uint64_t(c.sectionRva) + section.size(), 0xFFFFFFFFu);
    }
}
}  // namespace
