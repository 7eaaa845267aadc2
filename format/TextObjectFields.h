#pragma once
// The stored fields of a text asset or shader after its name: the text and the
// path name, each an aligned string, then whatever further fields the engine
// wrote (later engines add a dependency list and a flag to every shader). The
// repacker keeps those further fields when it replaces the text; the exporter
// judges from the same reading whether a replaced object comes back unchanged.
#include "ImageView.h"

#include <cstdint>

// How far the strings after the name lie inside the object, in field order.
enum class TextFieldsReach {
    NoTextLength,      // the object ends before the text's length
    TextCut,           // the text runs past the object's end
    PaddingCut,        // the object ends inside the text's padding
    NoPathNameLength,  // the object ends before the path name's length
    PathNameCut,       // the path name or its padding runs past the object's end
    Whole,             // text and path name lie inside the object
};

struct TextObjectFields {
    TextFieldsReach reach = TextFieldsReach::NoTextLength;
    // Object offsets and lengths, each valid once reach has passed the field.
    uint32_t textOffset = 0;      // the text's bytes, after its length
    uint32_t textLength = 0;      // from TextCut on
    uint32_t pathNameOffset = 0;  // the path name's length field, from NoPathNameLength on
    uint32_t pathNameLength = 0;  // from PathNameCut on
    uint32_t furtherOffset = 0;   // the first byte after the path name's field, Whole only
    uint32_t furtherLength = 0;   // bytes from there to the object's end, Whole only; 0 otherwise
};

// Where the two lengths are read from: the object's bytes in memory, or the
// file that stores it, read as needed so that a large object is never held.
class StoredLengths {
public:
    virtual ~StoredLengths() {}
    // False when the four bytes at the object offset cannot be had; read in the object's byte order.
    virtual bool ReadU32(uint64_t offset, uint32_t& value) = 0;
};

// Reads the fields of an object of objectSize bytes after its name field of
// nameFieldSize bytes. Only the text's and the path name's lengths are read.
// Without a path name (text assets from engine 2017.1) the further fields
// begin after the text, and an object that holds the text is Whole.
TextObjectFields ReadTextObjectFields(StoredLengths& object, uint64_t objectSize, uint32_t nameFieldSize,
                                      bool pathName = true);
// The same over the object's stored bytes in memory.
TextObjectFields ReadTextObjectFields(const ImageView& object, uint32_t nameFieldSize, bool pathName = true);
