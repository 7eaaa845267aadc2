#include "TypeTreeReader.h"

namespace {
const int kDeepestNesting = 64;

// A registry's object: its id, its type's class, namespace and assembly
// names, then its data, which the tree shows as an empty field of this type.
const char kReferencedObject[] = "ReferencedObject";
const char kReferencedType[] = "ReferencedManagedType";
const char kReferencedData[] = "ReferencedObjectData";

bool IsReferencedObject(const TypeTreeNode& node) {
    return node.type == kReferencedObject && !node.isArray && !node.children.empty();
}

// An element of fixed size whose arrays can be stepped over whole.
bool IsPlainElement(const TypeTreeNode& node) {
    return node.children.empty() && !node.isArray && node.size >= 0 && !node.Aligned();
}

// An array node adds no name of its own: its elements are path[i].
CStringA Below(const CStringA& path, const TypeTreeNode& child) {
    if (child.isArray) return path;
    return path.IsEmpty() ? child.name : path + "." + child.name;
}

CStringA Element(const CStringA& path, uint32_t i) {
    CStringA text;
    text.Format("%s[%u]", path.GetString(), static_cast<unsigned>(i));
    return text;
}

// The engine's string: a node of type "string" over an array of one-byte
// characters, stored one after another. Any other "string" node is read as
// the fields it shows.
bool IsStringNode(const TypeTreeNode& node) {
    if (node.type != "string" || node.isArray || node.children.size() != 1) return false;
    const TypeTreeNode& array = node.children[0];
    if (!array.isArray || array.children.size() != 2) return false;
    const TypeTreeNode& character = array.children[1];
    return character.children.empty() && !character.isArray && character.size == 1 &&
           !character.Aligned();
}

// A node that reads no bytes whatever the object holds (fields of size 0,
// nested so), padding apart: its arrays' elements after the first move nothing.
bool ReadsNoBytes(const TypeTreeNode& node) {
    if (node.type == kReferencedData) return false;
    if (node.isArray) return false;
    if (node.children.empty()) return node.size == 0;
    for (const TypeTreeNode& child : node.children)
        if (!ReadsNoBytes(child)) return false;
    return true;
}
}  // namespace

bool TypeTreeReader::ReadWhole(const TypeTreeNode& root) {
    m_offset = 0;
    m_mismatch.Empty();
    if (!ReadNode(root, "", 0)) return false;
    if (m_offset == m_bytes.Size()) return true;
    CStringA cause;
    cause.Format("the fields end here, and %llu more bytes follow",
                 static_cast<unsigned long long>(m_bytes.Size() - m_offset));
    return Fail("", cause);
}

bool TypeTreeReader::ReadThrough(const TypeTreeNode& root, const CStringA& last) {
    m_offset = 0;
    m_mismatch.Empty();
    for (const TypeTreeNode& child : root.children) {
        if (!ReadNode(child, Below("", child), 1)) return false;
        if (child.name == last) return true;
    }
    return Fail("", "the tree has no field " + last);
}

bool TypeTreeReader::ReadNode(const TypeTreeNode& node, const CStringA& path, int depth) {
    if (depth > kDeepestNesting) return Fail(path, "the fields nest too deep");
    if (m_strings && IsStringNode(node)) return ReadString(node, path, depth);
    if (IsReferencedObject(node)) {
        if (!ReadReferencedObject(node, path, depth)) return false;
    } else if (node.isArray) {
        if (!ReadArray(node, path, depth)) return false;
    } else if (node.children.empty()) {
        if (node.size < 0) return Fail(path, CStringA("the field of type ") + node.type + " has no size");
        if (m_fields && m_strings) m_fields->push_back(StoredField{static_cast<uint32_t>(m_offset), node.size, path});
        if (!Skip(uint64_t(node.size), path, "the field")) return false;
    } else {
        for (const TypeTreeNode& child : node.children)
            if (!ReadNode(child, Below(path, child), depth + 1)) return false;
    }
    if (!node.Aligned()) return true;
    return Skip((4 - m_offset % 4) % 4, path, "the padding after the field");
}

// An array node holds its count's field and its element's, in that order.
bool TypeTreeReader::ReadArray(const TypeTreeNode& node, const CStringA& path, int depth) {
    if (node.children.size() != 2) return Fail(path, "the array's tree has no count and element");
    uint32_t count;
    if (!m_bytes.ReadU32(m_offset, count)) return Fail(path, "the object ends before the array's count");
    m_offset += 4;
    const TypeTreeNode& element = node.children[1];
    if (IsPlainElement(element)) return Skip(uint64_t(count) * uint64_t(element.size), path, "the array's elements");
    // Every element that is not plain takes at least one byte or a count.
    if (count > m_bytes.Size() - m_offset) {
        CStringA cause;
        cause.Format("the array counts %u elements, more than the %llu bytes left", static_cast<unsigned>(count),
                     static_cast<unsigned long long>(m_bytes.Size() - m_offset));
        return Fail(path, cause);
    }
    // Such elements read nothing: the first may pad to a multiple of 4, after
    // which every other reads as it did, so reading one is reading them all,
    // and the work stays linear in the object's bytes.
    if (count > 1 && ReadsNoBytes(element)) count = 1;
    for (uint32_t i = 0; i < count; ++i)
        if (!ReadNode(element, Element(path, i), depth + 1)) return false;
    return true;
}

// The names are read as the strings they are but not recorded as texts: they
// say which type lays the data out, and another name would misread it.
bool TypeTreeReader::ReadTypeNames(const TypeTreeNode& node, const CStringA& path, int depth,
                                   std::vector<CStringA>& names) {
    std::vector<StoredString>* strings = m_strings;
    m_strings = nullptr;
    bool read = true;
    for (const TypeTreeNode& child : node.children) {
        uint32_t length;
        if (!m_bytes.ReadU32(m_offset, length) || !m_bytes.Contains(m_offset + 4, length)) {
            read = Fail(Below(path, child), "the object ends inside the reference type's name");
            break;
        }
        names.push_back(CStringA(reinterpret_cast<const char*>(m_bytes.At(m_offset + 4)), static_cast<int>(length)));
        if (!(read = ReadNode(child, Below(path, child), depth + 1))) break;
    }
    m_strings = strings;
    if (read && node.Aligned()) return Skip((4 - m_offset % 4) % 4, path, "the padding after the field");
    return read;
}

// Its data is read by the reference type its names name, as the fields of
// that type's tree; an object with no class name holds no data.
bool TypeTreeReader::ReadReferencedObject(const TypeTreeNode& node, const CStringA& path, int depth) {
    std::vector<CStringA> names;
    for (const TypeTreeNode& child : node.children) {
        const CStringA at = Below(path, child);
        if (child.type == kReferencedType) {
            names.clear();
            if (!ReadTypeNames(child, at, depth + 1, names)) return false;
            continue;
        }
        if (child.type != kReferencedData) {
            if (!ReadNode(child, at, depth + 1)) return false;
            continue;
        }
        if (names.size() != 3) return Fail(at, "the registry's object names no reference type before its data");
        if (names[0].IsEmpty()) continue;
        const CStringA type = names[1] + "." + names[0] + " (" + names[2] + ")";
        if (!m_referenceTrees) return Fail(at, "its data is laid out by the reference type " + type + ", not given");
        const TypeTreeNode* tree = FindReferenceTypeTree(*m_referenceTrees, names[0], names[1], names[2]);
        if (!tree) return Fail(at, "its data is laid out by the reference type " + type + ", which the file does not list");
        for (const TypeTreeNode& field : tree->children)
            if (!ReadNode(field, Below(at, field), depth + 1)) return false;
        if (tree->Aligned()) {
            if (!Skip((4 - m_offset % 4) % 4, at, "the padding after the data")) return false;
        }
    }
    return true;
}

// Read as any other field, and recorded with where its length and padding lie.
bool TypeTreeReader::ReadString(const TypeTreeNode& node, const CStringA& path, int depth) {
    StoredString string;
    string.offset = static_cast<uint32_t>(m_offset);
    // Engines flag the string itself, or its array of characters, to end at a multiple of 4.
    string.aligned = node.Aligned() || node.children[0].Aligned();
    string.where = path;
    if (!m_bytes.ReadU32(m_offset, string.length)) return Fail(path, "the object ends before the string's length");
    std::vector<StoredString>* strings = m_strings;
    m_strings = nullptr;  // the characters below are no strings of their own
    bool read = ReadNode(node, path, depth);
    m_strings = strings;
    if (!read) return false;
    string.end = static_cast<uint32_t>(m_offset);
    m_strings->push_back(string);
    return true;
}

bool TypeTreeReader::Skip(uint64_t length, const CStringA& path, const char* what) {
    if (m_bytes.Contains(m_offset, length)) {
        m_offset += length;
        return true;
    }
    CStringA cause;
    cause.Format("%s takes %llu bytes, %llu are left", what, static_cast<unsigned long long>(length),
                 static_cast<unsigned long long>(m_bytes.Size() - m_offset));
    return Fail(path, cause);
}

bool TypeTreeReader::Fail(const CStringA& path, const CStringA& cause) {
    m_mismatch.Format("at byte %llu, in %s: %s", static_cast<unsigned long long>(m_offset),
                      path.IsEmpty() ? "the object" : path.GetString(), cause.GetString());
    return false;
}
