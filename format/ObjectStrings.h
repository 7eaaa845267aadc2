#pragma once
// The strings stored inside an object, for the translators' PO files: read by
// the class's type tree where the file carries one, else found by a checked
// scan of the bytes; and the object rewritten with other texts in their place.
#include "Bytes.h"
#include "ImageView.h"
#include "SerializedFile.h"
#include "TypeTree.h"
#include "TypeTreeReader.h"

#include <string>
#include <vector>

// Script objects (MonoBehaviour, class 114, stored under a negative type id
// in format 9) begin with a header of their own: the game object, the enabled
// flag, the script and the name, where the file's engine layout puts them.
// The scan starts after it. These are format 9's offsets.
enum : uint32_t { kScriptPointerOffset = 12, kScriptNameOffset = 20 };
const int32_t kScriptClassId = 114;
bool IsScriptObject(const ObjectInfo& info);

// The scan: at each multiple of 4 from start, an int32 length L >= 1, then L
// bytes of valid UTF-8 (Utf8.h) with at least one letter (A-Z, a-z or any
// character beyond ASCII) and no control character but tab, CR and LF, then
// zero bytes up to a multiple of 4; not taken where such a string begins
// inside it and runs on past its end. The next string is looked for after it.
std::vector<StoredString> ScanStrings(const ImageView& object, uint32_t start);
// Where the scan of the object starts: after a script object's header.
uint32_t ScanStart(const ObjectInfo& info, const ImageView& object, const EngineLayout& layout);
// Whether the bytes would be taken as a string's text by the scan.
bool LooksLikeText(const unsigned char* text, uint32_t length);

struct ObjectStrings {
    std::vector<StoredString> strings;
    bool byTypeTree = false;
    CStringA note;  // why the type tree was not used where the file has one
};
// The object's strings: by its class's tree in trees where there is one that
// reads the object whole, else by the scan. The layout is the file's own (a
// script object's header differs between engines), never assumed.
ObjectStrings FindObjectStrings(const std::vector<ClassTypeTree>& trees, const ObjectInfo& info,
                                const ImageView& object, const EngineLayout& layout);

// The object with texts[i] in place of strings[i] (strings in object order,
// none overlapping): each length written anew, each aligned string of a new
// length padded with zeros (one of the stored length keeps its padding), every
// other byte as stored. False, with the cause, when a text
// would move the bytes after an unaligned string off their alignment.
bool RewriteStrings(const ImageView& object, const std::vector<StoredString>& strings,
                    const std::vector<const std::string*>& texts, Bytes& out, CStringA& cause);

// Whether found, the strings read again from an object that RewriteStrings
// made, are the texts written, one for one. Otherwise the index of the first
// that is not (texts.size() when more strings were found): the scan, above
// all, can find other strings where new lengths and texts meet.
bool ReadsBackAs(const ObjectStrings& found, const ImageView& rebuilt, const std::vector<const std::string*>& texts,
                 size_t& first);

// True when candidate is the object with nothing but the given strings'
// texts changed, each with a length that its bytes and padding bear out (zero
// bytes, or the stored ones where the length is the stored one).
// Otherwise firstDifference is the candidate's first byte where that fails.
// placed, where given, receives the strings' places in the candidate.
bool DiffersOnlyInStrings(const ImageView& object, const std::vector<StoredString>& strings,
                          const ImageView& candidate, uint64_t& firstDifference,
                          std::vector<StoredString>* placed = nullptr);
// Whether the scan finds in an object just the strings placed there (offsets
// and lengths), the empty ones apart; otherwise firstOffset is where the two
// first part.
bool ScanFindsJust(const ImageView& object, uint32_t start, const std::vector<StoredString>& placed,
                   uint64_t& firstOffset);
