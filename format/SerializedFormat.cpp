/*
 * Describes how a serialized file of a given format version is laid out, from a constant table
 * with one row per version. A caller finds the row by its version and then asks that row for
 * flags, widths and the size of an object entry. The rows are static, so the pointers handed out
 * stay valid for the whole run and are not to be freed. A version without a row gives null.
 */
#include "SerializedFormat.h"

#include <cstdlib>

namespace {
// One row per format; a field changes where the format that first has it
// begins. Format 16 names its type by an index, like 17, but keeps 15's entry.
//  ver engines               hdr wide  flag   tree form         node strip  sidx   hash   deps   bigid  align  id64   st64   entry                 estrip sctyp  lid64  ext   refs   user   order  padlast
const SerializedFormat kFormats[] = {
    {9,  "3.5 to 4.7",        20, false, false, TreeForm::NamedNodes, 0, false, false, false, false, true,  false, false, false, EntryType::TypeAndClass, false, false, false, true, false, false, false, true},
    {14, "5.0.0",             20, false, true,  TreeForm::Blob, 24, false, false, true,  false, false, true,  true,  false, EntryType::TypeAndClass, false, true,  true,  true, false, true,  true,  false},
    {15, "5.0.1 to 5.4",      20, false, true,  TreeForm::Blob, 24, false, false, true,  false, false, true,  true,  false, EntryType::TypeAndClass, true,  true,  true,  true, false, true,  true,  false},
    {16, "5.5 alpha",         20, false, true,  TreeForm::Blob, 24, true,  false, true,  false, false, true,  true,  false, EntryType::IndexAndClass, true,  true,  true,  true, false, true,  true,  false},
    {17, "5.5 to 2018.4",     20, false, true,  TreeForm::Blob, 24, true,  true,  true,  false, false, true,  true,  false, EntryType::TypeIndex,    false, true,  true,  true, false, true,  true,  false},
    {18, "2018.x",            20, false, true,  TreeForm::Blob, 24, true,  true,  true,  false, false, true,  true,  false, EntryType::TypeIndex,    false, true,  true,  true, false, true,  true,  false},
    {19, "2019.1",            20, false, true,  TreeForm::Blob, 32, true,  true,  true,  false, false, true,  true,  false, EntryType::TypeIndex,    false, true,  true,  true, false, true,  true,  false},
    {20, "2019.2",            20, false, true,  TreeForm::Blob, 32, true,  true,  true,  false, false, true,  true,  false, EntryType::TypeIndex,    false, true,  true,  true, true,  true,  true,  false},
    {21, "2019.3 to 2019.4",  20, false, true,  TreeForm::Blob, 32, true,  true,  true,  true,  false, true,  true,  false, EntryType::TypeIndex,    false, true,  true,  true, true,  true,  true,  false},
    {22, "2020.1 to 6000.x",  48, true,  true,  TreeForm::Blob, 32, true,  true,  true,  true,  false, true,  true,  true,  EntryType::TypeIndex,    false, true,  true,  true, true,  true,  true,  false},
};
}  // namespace

// The 4 added last is the byte size field. Format 9 comes to 4+4+4+8 = 20, format 15 to 8+4+4+8+1
// = 25, and format 22 to 8+8+4+4 = 24. The odd 25 shows why the alignment in front of an entry
// must be counted apart.
uint32_t SerializedFormat::EntrySize() const {
    const uint32_t placement = (pathId64 ? 8 : 4) + StartWidth() + 4;
    const uint32_t type = entryType == EntryType::TypeIndex ? 4 : 4 + 2 + 2;
    return placement + type + (entryStripped ? 1 : 0);
}

const SerializedFormat* FindSerializedFormat(uint32_t version) {
    // Exact match only: 10 to 13 lie between rows and still give null, as no neighbouring row is
    // taken for them.
    for (const SerializedFormat& format : kFormats)
        if (format.version == version) return &format;
    return nullptr;
}

// Nothing derives this text from kFormats, so a new row needs it changed by hand.
const char* SerializedFormatsRead() { return "9 and 14 to 22, of engine versions 3.5 to 4.7 and 5.0 to 6000.x"; }

uint32_t ObjectAlignmentOfEngine(const char* engineVersion) {
    // strtol stops at the first character that is no digit: "6000.0.1f1" gives 6000 and so 16,
    // "2022.3.5f1" gives 2022 and so 8. Text without a leading number gives 0, hence 8.
    return std::strtol(engineVersion, nullptr, 10) >= 6000 ? 16 : 8;
}
