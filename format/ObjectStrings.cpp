#include "ObjectStrings.h"

#include "Utf8.h"
#include "ObjectFields.h"
#include "TypeTreeReader.h"

#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {
// A byte from 0x80 up counts as a letter, so a text wholly in a non-Latin script passes.
// LooksLikeText asks only at the first byte of a sequence it has already found valid.
bool IsLetter(const unsigned char* text, uint32_t i) {
    unsigned char c = text[i];
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0x80;
}

bool IsAllowedControl(unsigned char c) { return c == '\t' || c == '\r' || c == '\n'; }

// Reads without a bounds check, so the caller must first make sure that to does not pass the
// object's end, as ScanOne does.
bool ZeroPadding(const ImageView& object, uint64_t from, uint64_t to) {
    for (uint64_t i = from; i < to; ++i)
        if (*object.At(i) != 0) return false;
    return true;
}

CStringA OffsetName(uint32_t offset) {
    CStringA text;
    text.Format("+%u", static_cast<unsigned>(offset));
    return text;
}

// The aligned string at a multiple of 4, if the scan takes it.
bool ScanOne(const ImageView& object, uint64_t at, StoredString& string) {
    uint32_t length;
    if (!object.ReadU32(at, length) || length == 0) return false;
    const uint64_t end = at + 4 + uint64_t(length) + AlignedStringPadding(length);
    if (end > object.Size() || !LooksLikeText(object.At(at + 4), length)) return false;
    if (!ZeroPadding(object, at + 4 + length, end)) return false;
    string.offset = static_cast<uint32_t>(at);
    string.length = length;
    string.end = static_cast<uint32_t>(end);
    string.aligned = true;
    string.byScan = true;
    string.where = OffsetName(string.offset);
    return true;
}

// 5 becomes 8, while 8 stays 8.
uint64_t AlignUp(uint64_t offset) { return (offset + 3) / 4 * 4; }

// In the object's own byte order.
void AppendLength(Bytes& out, uint32_t value, bool bigEndian) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(value >> (bigEndian ? 24 - shift : shift)));
}
}  // namespace

bool IsScriptObject(const ObjectInfo& info) {
    return info.typeId < 0 || info.typeId == kScriptClassId || info.classId == kScriptClassId;
}

bool LooksLikeText(const unsigned char* text, uint32_t length) {
    bool letter = false;
    for (uint32_t i = 0; i < length;) {
        if (text[i] < 0x20 || text[i] == 0x7F) {
            if (!IsAllowedControl(text[i])) return false;
        }
        // Stepping by whole sequences keeps continuation bytes from being judged on their own; a
        // result of 0 rejects the entire text.
        int n = Utf8SequenceLength(text, i, length);
        if (n == 0) return false;
        letter = letter || IsLetter(text, i);
        i += n;
    }
    return letter;
}

uint32_t ScanStart(const ObjectInfo& info, const ImageView& object, const EngineLayout& layout) {
    if (!IsScriptObject(info)) return 0;
    uint32_t nameLength;
    const uint32_t nameOffset = layout.scriptNameOffset;
    if (!object.ReadU32(nameOffset, nameLength)) return static_cast<uint32_t>(object.Size());
    uint64_t start = nameOffset + 4ull + nameLength + AlignedStringPadding(nameLength);
    return start > object.Size() ? static_cast<uint32_t>(object.Size()) : static_cast<uint32_t>(start);
}

// The word at p in the object's byte order.
uint32_t WordAt(const unsigned char* p, bool big) {
    return big ? uint32_t(p[3]) | uint32_t(p[2]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[0]) << 24
               : uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// 1 <= length <= the bytes after its word.
bool FitsAfter(uint32_t length, uint64_t bytesAfter) { return length - 1u < bytesAfter; }

// Whether none of the four words at p can be a length that fits, each judged
// against the bytes after the first word, which are more than after any
// other: a word that exceeds them exceeds its own bound too. The scan of an
// object without texts spends its time here, so on SSE2 the four words of a
// little-endian object are judged in one step (the unsigned comparison as a
// signed one of the words with the top bit flipped).
bool NoneFits(const unsigned char* p, uint64_t bytesAfter, bool big) {
#if defined(__SSE2__)
    if (!big && bytesAfter <= 0xFFFFFFFFull) {
        const __m128i flip = _mm_set1_epi32(int(0x80000000u));
        const __m128i words = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i lengths = _mm_xor_si128(_mm_sub_epi32(words, _mm_set1_epi32(1)), flip);
        const __m128i bound = _mm_xor_si128(_mm_set1_epi32(int(uint32_t(bytesAfter))), flip);
        return _mm_movemask_epi8(_mm_cmplt_epi32(lengths, bound)) == 0;
    }
#endif
    return !(FitsAfter(WordAt(p, big), bytesAfter) | FitsAfter(WordAt(p + 4, big), bytesAfter) |
             FitsAfter(WordAt(p + 8, big), bytesAfter) | FitsAfter(WordAt(p + 12, big), bytesAfter));
}

// The first multiple of 4 from at, before until, whose word could be the
// length of a string that fits in the object: most words are zero, or a
// number or float far larger than the bytes left, and are passed over here
// before any other check. until when none.
uint64_t NextPossibleLength(const ImageView& object, uint64_t at, uint64_t until) {
    const uint64_t size = object.Size();
    const unsigned char* data = object.At(0);
    const bool big = object.BigEndian();
    if (until > size) until = size;
    while (at + 4 <= until) {
        if (at + 16 <= until && NoneFits(data + at, size - at - 4, big)) {
            at += 16;
            continue;
        }
        if (FitsAfter(WordAt(data + at, big), size - at - 4)) return at;
        at += 4;
    }
    return until;
}

// Whether a string the scan would take starts inside this one, after its
// length, and runs on past its end: then this one's bytes are that string's
// length and first letters (a length 111 reads as the text "o"), not a text.
bool CoveredByLongerString(const ImageView& object, const StoredString& string) {
    StoredString longer;
    for (uint64_t at = NextPossibleLength(object, string.offset + 4ull, string.end); at < string.end;
         at = NextPossibleLength(object, at + 4, string.end))
        if (ScanOne(object, at, longer) && longer.end > string.end) return true;
    return false;
}

std::vector<StoredString> ScanStrings(const ImageView& object, uint32_t start) {
    std::vector<StoredString> strings;
    const uint64_t size = object.Size();
    if (size < 4) return strings;
    StoredString string;
    for (uint64_t at = NextPossibleLength(object, AlignUp(start), size); at < size;) {
        if (ScanOne(object, at, string) && !CoveredByLongerString(object, string)) {
            strings.push_back(string);
            at = string.end;
        } else {
            at += 4;
        }
        at = NextPossibleLength(object, at, size);
    }
    return strings;
}

ObjectStrings FindObjectStrings(const std::vector<ClassTypeTree>& trees, const ObjectInfo& info,
                                const ImageView& object, const EngineLayout& layout) {
    ObjectStrings found;
    if (const TypeTreeNode* tree = TypeTreeOf(trees, info)) {
        TypeTreeReader reader(object, found.strings);
        if (reader.WithReferenceTypes(trees).ReadWhole(*tree)) {
            found.byTypeTree = true;
            return found;
        }
        found.strings.clear();
        found.note = "its type tree does not read it (" + reader.Mismatch() + "), so its strings were scanned for";
    }
    found.strings = ScanStrings(object, ScanStart(info, object, layout));
    return found;
}

bool RewriteStrings(const ImageView& object, const std::vector<StoredString>& strings,
                    const std::vector<const std::string*>& texts, Bytes& out, CStringA& cause) {
    out.clear();
    out.reserve(object.Size());
    uint64_t kept = 0;  // the stored bytes up to here are written
    for (size_t i = 0; i < strings.size(); ++i) {
        const StoredString& string = strings[i];
        const std::string& text = *texts[i];
        out.insert(out.end(), object.At(kept), object.At(string.offset));
        if (!string.aligned && (text.size() - string.length) % 4 != 0) {
            cause = "the string " + string.where +
                    " is not aligned, so its length may change only by a multiple of 4 bytes";
            return false;
        }
        AppendLength(out, static_cast<uint32_t>(text.size()), object.BigEndian());
        out.insert(out.end(), text.begin(), text.end());
        // A text of the stored length keeps the stored padding, whatever it
        // holds, so that the same texts give the same bytes; another is padded with zeros.
        const uint64_t textEnd = string.offset + 4ull + string.length;
        if (text.size() == string.length) out.insert(out.end(), object.At(textEnd), object.At(string.end));
        else if (string.aligned) out.resize(AlignUp(out.size()), 0);
        kept = string.end;
    }
    out.insert(out.end(), object.At(kept), object.At(object.Size()));
    return true;
}

bool ReadsBackAs(const ObjectStrings& found, const ImageView& rebuilt, const std::vector<const std::string*>& texts,
                 size_t& first) {
    for (first = 0; first < texts.size(); ++first) {
        if (first >= found.strings.size()) return false;
        const StoredString& string = found.strings[first];
        if (string.length != texts[first]->size() ||
            std::memcmp(rebuilt.At(string.offset + 4), texts[first]->data(), string.length) != 0)
            return false;
    }
    return found.strings.size() == texts.size();
}

bool DiffersOnlyInStrings(const ImageView& object, const std::vector<StoredString>& strings,
                          const ImageView& candidate, uint64_t& firstDifference, std::vector<StoredString>* placed) {
    if (placed) placed->clear();
    uint64_t stored = 0, at = 0;  // the places in the stored object and in the candidate
    // The bytes between strings must be equal; the first that is not is the difference.
    auto same = [&](uint64_t storedEnd) {
        for (; stored < storedEnd; ++stored, ++at)
            if (at >= candidate.Size() || *candidate.At(at) != *object.At(stored)) return false;
        return true;
    };
    for (const StoredString& string : strings) {
        if (!same(string.offset)) return firstDifference = at, false;
        uint32_t length;
        if (!candidate.ReadU32(at, length)) return firstDifference = at, false;
        const uint64_t textEnd = at + 4 + uint64_t(length);
        const uint64_t end = string.aligned ? AlignUp(textEnd) : textEnd;
        if (end > candidate.Size()) return firstDifference = at, false;
        // The padding is zeros, or the stored padding where the length is the stored one.
        const uint64_t storedPadding = string.offset + 4ull + string.length;
        for (uint64_t i = textEnd; i < end; ++i) {
            const uint64_t storedAt = storedPadding + (i - textEnd);
            const bool kept = length == string.length && storedAt < string.end && *candidate.At(i) == *object.At(storedAt);
            if (*candidate.At(i) != 0 && !kept) return firstDifference = i, false;
        }
        if (placed) {
            StoredString there = string;
            there.offset = static_cast<uint32_t>(at);
            there.length = length;
            there.end = static_cast<uint32_t>(end);
            placed->push_back(there);
        }
        stored = string.end;
        at = end;
    }
    if (!same(object.Size())) return firstDifference = at, false;
    if (at != candidate.Size()) return firstDifference = at, false;
    return true;
}

bool ScanFindsJust(const ImageView& object, uint32_t start, const std::vector<StoredString>& given,
                   uint64_t& firstOffset) {
    const std::vector<StoredString> found = ScanStrings(object, start);
    // An emptied string is none to the scan.
    std::vector<StoredString> placed;
    for (const StoredString& string : given)
        if (string.length != 0) placed.push_back(string);
    for (size_t i = 0; i < found.size() || i < placed.size(); ++i) {
        const bool same = i < found.size() && i < placed.size() && found[i].offset == placed[i].offset &&
                          found[i].length == placed[i].length;
        if (same) continue;
        firstOffset = i < placed.size() && (i >= found.size() || placed[i].offset < found[i].offset) ? placed[i].offset
                                                                                                      : found[i].offset;
        return false;
    }
    return true;
}
