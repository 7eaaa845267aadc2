#include "TextureTreeFields.h"

namespace {
// The fields the walker finds by name; their codes stand for a field of that size.
struct NamedField {
    const char* name;
    int32_t size;
    char code;
};
const NamedField kNamedFields[] = {
    {"m_Width", 4, 'W'},         {"m_Height", 4, 'H'}, {"m_CompleteImageSize", 4, 'C'},
    {"m_TextureFormat", 4, 'F'}, {"m_MipMap", 1, 'm'}, {"m_MipCount", 4, 'M'},
};
const char kImageData[] = "image data";
const char kStreamData[] = "m_StreamData";

bool IsByteArray(const TypeTreeNode& node) {
    if (!node.isArray || node.children.size() != 2) return false;
    const TypeTreeNode& element = node.children[1];
    return element.children.empty() && !element.isArray && element.size == 1;
}

// A string, or a vector of bytes (m_PlatformBlob): one node over a byte array.
bool IsOverByteArray(const TypeTreeNode& node) {
    return !node.isArray && node.children.size() == 1 && IsByteArray(node.children[0]);
}

class TreeToCodes {
public:
    TreeToCodes(std::string& codes, CStringA& cause) : m_codes(codes), m_cause(cause) {}

    // A field before the image data, nested fields in their order.
    bool Field(const TypeTreeNode& node, const CStringA& path) {
        for (const NamedField& named : kNamedFields)
            if (node.name == named.name && node.children.empty() && !node.isArray) {
                if (node.size != named.size) return Fail(path, "its size is not the one the texture's field has");
                m_codes += named.code;
                return AlignAfter(node);
            }
        if (IsOverByteArray(node) || IsByteArray(node)) {
            const bool aligned = node.Aligned() || (IsOverByteArray(node) && node.children[0].Aligned());
            if (!aligned) return Fail(path, "a string or byte array that is not aligned to 4");
            m_codes += 'y';  // a string is walked as any byte array: its length, its bytes, padding
            return true;
        }
        if (node.isArray) return Fail(path, "an array of other elements than bytes");
        if (node.children.empty()) return Leaf(node, path);
        for (const TypeTreeNode& child : node.children)
            if (!Field(child, path + "." + child.name)) return false;
        return AlignAfter(node);
    }
    // The stream reference after the image data: its offset of 32 or 64 bits, a 32-bit size, a path.
    bool StreamData(const TypeTreeNode& node) {
        if (node.children.size() != 3 || (node.children[0].size != 4 && node.children[0].size != 8) ||
            node.children[1].size != 4)
            return Fail(node.name, "a stream reference other than an offset, a 32-bit size and a path");
        m_codes += node.children[0].size == 4 ? 'S' : 'L';
        return true;
    }
    // Every field the texture needs was found.
    bool Complete() {
        for (const NamedField& named : kNamedFields)
            if (named.code != 'm' && named.code != 'M' && m_codes.find(named.code) == std::string::npos)
                return Fail("", CStringA("the tree has no ") + named.name);
        if (m_codes.find_first_of("mM") == std::string::npos) return Fail("", "the tree has no m_MipMap or m_MipCount");
        return true;
    }
    bool Fail(const CStringA& path, const CStringA& why) {
        m_cause = path.IsEmpty() ? why : "the field " + path + ": " + why;
        return false;
    }

private:
    bool Leaf(const TypeTreeNode& node, const CStringA& path) {
        switch (node.size) {
        case 1: m_codes += 'b'; break;
        case 2: m_codes += "bb"; break;
        case 4: m_codes += 'i'; break;
        case 8: m_codes += "ii"; break;
        default: return Fail(path, "a field of a size the texture reader does not step over");
        }
        return AlignAfter(node);
    }
    bool AlignAfter(const TypeTreeNode& node) {
        if (node.Aligned()) m_codes += 'A';
        return true;
    }
    std::string& m_codes;
    CStringA& m_cause;
};
}  // namespace

bool TextureCodesOfTree(const TypeTreeNode& root, std::string& codes, CStringA& cause) {
    codes.clear();
    TreeToCodes walk(codes, cause);
    if (root.children.empty() || root.children[0].name != "m_Name") return walk.Fail("", "the tree does not begin with m_Name");
    bool dataSeen = false;
    for (size_t i = 1; i < root.children.size(); ++i) {
        const TypeTreeNode& child = root.children[i];
        if (dataSeen) {
            // The .dds rule writes the pixels, their padding and an empty reference last.
            if (child.name != kStreamData || i + 1 != root.children.size())
                return walk.Fail(child.name, "it follows the image data, where the .dds rule writes nothing more than the stream reference");
            if (!walk.StreamData(child)) return false;
        } else if (child.name == kImageData) {
            codes += 'D';
            dataSeen = true;
        } else if (!walk.Field(child, child.name)) {
            return false;
        }
    }
    if (!dataSeen) return walk.Fail("", "the tree has no image data");
    return walk.Complete();
}

const TextureLayout* TextureFieldRows::RowFor(const ObjectInfo& info, CStringA& cause) {
    if (!m_treesRead) {
        CStringA why;
        // A file whose trees do not read has none to go by: the engine's row serves.
        if (m_file.Header().version == 9 || !m_file.TypeTreesStored() || !ReadTypeTrees(m_file, m_trees, why))
            m_trees.clear();
        m_treesRead = true;
    }
    const TypeTreeNode* tree = TypeTreeOf(m_trees, info);
    if (!tree) return &m_file.TextureFields();
    TreeRow& row = m_rows[tree];
    if (!row.read) {
        row.read = true;
        if (TextureCodesOfTree(*tree, row.codes, row.cause)) row.row = TextureLayout{"", row.codes.c_str()};
        else row.codes.clear();
    }
    if (row.codes.empty()) {
        cause = "its type tree cannot be followed for its texture fields (" + row.cause + ")";
        return nullptr;
    }
    return &row.row;
}
