#pragma once
// A Font layout's description, shared by the engine rows (FontLayout.cpp)
// and the layouts read from a file's type tree (FontTreeLayout.cpp): the
// fields in order, each with the form its bytes take.
#include "FontLayout.h"

#include "CString.h"

#include <memory>

enum class FontStepKind {
    Int,          // 4 bytes: int32, uint32 or float
    PPtr,         // file id, path id: the layout's pointer size
    AlignedBool,  // 1 byte and 3 of padding
    Bool,         // 1 byte, unaligned (the later engines' last fields)
    String,       // int32 length, bytes, aligned
    Array,        // int32 count, items of itemSize (each padded to 4)
    Bytes,        // int32 count, bytes, aligned
    StringArray,  // int32 count, strings
    Fixed,        // itemSize bytes, padding included (a type tree's other fields)
};

struct FieldStep {
    FontField field;
    FontStepKind kind;
    uint32_t itemSize;
};

struct FontLayoutRow {
    const char* name;
    const char* versionPrefixes[8];
    uint32_t pointerSize;  // 8 in format 9; 12 (a 64-bit path id) from 5.0
    bool wholeObject;      // replaced as a whole object, not by a .font file
    FieldStep steps[40];
    uint32_t stepCount;
};

struct FontLayout {
    FontLayoutRow row;
};

// The field's name as the engine's classes give it ("m_FontData").
const char* FontFieldName(FontField field);

struct TypeTreeNode;
// The layout a file's type tree for Font gives; null, with the reason, when
// the tree holds a field of a form no step reads or lacks one the tool writes.
std::shared_ptr<const FontLayout> FontLayoutFromTree(const TypeTreeNode& root, const SerializedFile& file,
                                                     CStringA& cause);
