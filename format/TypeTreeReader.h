#pragma once
// Reads an object's stored bytes field by field as its class's type tree
// describes them: fields of fixed size, arrays (a count, then the elements),
// strings (arrays of characters), nested types, and the fields flagged to end
// at a multiple of 4; and a registry of fields serialized by reference, whose
// objects' data the file's reference types lay out, each named by the
// object. Says where the bytes and the tree part ways.
#include "CString.h"
#include "ImageView.h"
#include "TypeTree.h"

#include <vector>

// A string field of an object: an int32 length, its bytes, and zero bytes up
// to a multiple of 4 where the field is aligned.
struct StoredString {
    uint32_t offset = 0;  // of the length field, from the object's first byte
    uint32_t length = 0;  // of the text
    uint32_t end = 0;     // the first byte after the text and its padding
    bool aligned = true;  // the field ends at a multiple of 4
    bool byScan = false;  // found by the scan, not by a type tree
    CStringA where;       // the field's path, such as m_Items[3].label, or +<offset> for the scan
};

// A field of fixed size that is no string's part, such as m_Items[2].m_Id.
struct StoredField {
    uint32_t offset = 0;
    int32_t size = 0;
    CStringA where;
};

class TypeTreeReader {
public:
    explicit TypeTreeReader(const ImageView& bytes) : m_bytes(bytes) {}
    // Also records every string field read, at any depth, arrays included.
    TypeTreeReader(const ImageView& bytes, std::vector<StoredString>& strings) : m_bytes(bytes), m_strings(&strings) {}

    // Also records every field of fixed size read, as strings does its strings.
    TypeTreeReader(const ImageView& bytes, std::vector<StoredString>& strings, std::vector<StoredField>& fields)
        : m_bytes(bytes), m_strings(&strings), m_fields(&fields) {}

    // The file's trees, for the types serialized by reference that a
    // registry's objects name; without them such an object does not read.
    TypeTreeReader& WithReferenceTypes(const std::vector<ClassTypeTree>& trees) {
        m_referenceTrees = &trees;
        return *this;
    }

    // True when the tree reads the bytes exactly, from the first to the last.
    bool ReadWhole(const TypeTreeNode& root);
    // True when the root's fields read from the first up to and including
    // the one named last: what follows it is not read, and need not read.
    bool ReadThrough(const TypeTreeNode& root, const CStringA& last);
    // Where and why they parted, such as "at byte 52, in m_Glyphs: ...".
    const CStringA& Mismatch() const { return m_mismatch; }

private:
    bool ReadNode(const TypeTreeNode& node, const CStringA& path, int depth);
    bool ReadString(const TypeTreeNode& node, const CStringA& path, int depth);
    bool ReadArray(const TypeTreeNode& node, const CStringA& path, int depth);
    bool ReadReferencedObject(const TypeTreeNode& node, const CStringA& path, int depth);
    bool ReadTypeNames(const TypeTreeNode& node, const CStringA& path, int depth, std::vector<CStringA>& names);
    bool Skip(uint64_t length, const CStringA& path, const char* what);
    bool Fail(const CStringA& path, const CStringA& cause);

    ImageView m_bytes;
    std::vector<StoredString>* m_strings = nullptr;
    std::vector<StoredField>* m_fields = nullptr;
    const std::vector<ClassTypeTree>* m_referenceTrees = nullptr;
    uint64_t m_offset = 0;
    CStringA m_mismatch;
};
