#pragma once
// What sets the serialized formats 9 and 14 to 22 apart, as one description
// per format: the reader, the writer of the tests' files and the rebuild all
// follow the description instead of asking for version numbers themselves.
#include <cstdint>

// How a type's field tree is stored in the metadata.
enum class TreeForm : uint8_t {
    NamedNodes,  // each node with its type and field name inline (format 9)
    Blob,        // nodes of fixed size, then a string buffer (from 12)
};

// How an object's entry in the table names its class.
enum class EntryType : uint8_t {
    TypeAndClass,   // int32 type id, uint16 class id, then an int16 (formats 9 to 15)
    IndexAndClass,  // the same fields, the first an index into the type list (format 16)
    TypeIndex,      // int32 index into the type list alone (from 17)
};

struct SerializedFormat {
    uint32_t version;
    const char* engines;        // the engines seen writing it, for the messages
    uint32_t headerSize;        // 20, or 48 with 64-bit sizes
    bool wideHeader;            // the 48-byte header of 64-bit file size and data offset
    bool treesFlag;             // a byte after the platform: are trees stored
    TreeForm treeForm;
    uint32_t treeNodeSize;      // of a blob's node
    bool typeStrippedByte;      // a "stripped" byte after the class id
    bool typeScriptIndex;       // an int16 script type index in the type entry
    bool typeHashes;            // the 16-byte hashes of a type entry
    bool typeDependencies;      // an int32 count and the type dependencies
    bool bigIdsField;           // an int32 before the object count
    bool entryAligned;          // each object entry starts at a multiple of 4
    bool pathId64;
    bool start64;               // the object's start is 64-bit
    EntryType entryType;
    bool entryStripped;         // a "stripped" byte ends the entry
    bool scriptTypes;           // the list of script types after the table
    bool scriptLocalId64;       // its local ids aligned to 4 and 64-bit
    bool externals;             // the list of external files (every format read)
    bool referenceTypes;        // the list of reference types
    bool userInformation;       // the NUL-terminated string that ends the metadata
    // How a rebuild lays the objects out: in the data order it finds (else in
    // table order), and whether the last object is padded too.
    bool keepsDataOrder;
    bool padsLastObject;

    // The bytes of one object entry, without the alignment in front of it.
    uint32_t EntrySize() const;
    // Where the byte start and byte size lie in an entry, and their widths.
    uint32_t StartOffsetInEntry() const { return pathId64 ? 8 : 4; }
    uint32_t StartWidth() const { return start64 ? 8 : 4; }
    uint32_t SizeOffsetInEntry() const { return StartOffsetInEntry() + StartWidth(); }
};

// The description of a format we read; null for any other.
const SerializedFormat* FindSerializedFormat(uint32_t version);
// The formats read, for a refusal: "9 and 14 to 22, of engine versions ...".
const char* SerializedFormatsRead();
// Where objects start, by the engine that wrote the file: a multiple of 16
// from 6000.x, of 8 before.
uint32_t ObjectAlignmentOfEngine(const char* engineVersion);
