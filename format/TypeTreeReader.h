#pragma once
// Reads an object's stored bytes field by field as its class's type tree
// describes them: fields of fixed size, arrays (a count, then the elements),
// strings (arrays of characters), nested types, and the fields flagged to end
// at a multiple of 4. Says where the bytes and the tree part ways.
#include "CString.h"
#include "ImageView.h"
#include "TypeTree.h"

class TypeTreeReader {
public:
    explicit TypeTreeReader(const ImageView& bytes) : m_bytes(bytes) {}

    // True when the tree reads the bytes exactly, from the first to the last.
    bool ReadWhole(const TypeTreeNode& root);
    // Where and why they parted, such as "at byte 52, in m_Glyphs: ...".
    const CStringA& Mismatch() const { return m_mismatch; }

private:
    bool ReadNode(const TypeTreeNode& node, const CStringA& path, int depth);
    bool ReadArray(const TypeTreeNode& node, const CStringA& path, int depth);
    bool Skip(uint64_t length, const CStringA& path, const char* what);
    bool Fail(const CStringA& path, const CStringA& cause);

    ImageView m_bytes;
    uint64_t m_offset = 0;
    CStringA m_mismatch;
};
