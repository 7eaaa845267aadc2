// libFuzzer target: the strings of the objects of an arbitrary asset file, by
// their classes' type trees or by the scan, and their rewrite. Besides the
// sanitizers' findings, a broken promise is a finding too:
//   - every string found lies inside its object, in order, none overlapping;
//   - the same texts give the object back byte for byte;
//   - other texts give an object that differs from it only in those strings,
//     and that reads again with those texts by the same tree. (By the scan
//     new lengths and texts can meet other bytes and read otherwise: the
//     apply reads its rewrite again and refuses such an object.)
// Each object is read from a copy of its own, so that a read past it is the
// sanitizer's finding.
#include "FuzzHarness.h"
#include "ObjectStrings.h"
#include "SerializedFile.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {
const uint32_t kMostObjects = 64;

void CheckExtents(const ObjectStrings& found, uint64_t size) {
    uint64_t previous = 0;
    for (const StoredString& s : found.strings) {
        Expect(s.offset >= previous, "strings are in order and do not overlap");
        Expect(s.offset + 4ull + s.length <= s.end && s.end <= size, "every string lies inside its object");
        previous = s.end;
    }
}

// Other texts: longer or shorter, ASCII or not; an unaligned string's length
// changes only by multiples of 4, as the apply requires.
std::vector<std::string> OtherTexts(const ObjectStrings& found, uint32_t seed) {
    std::vector<std::string> texts;
    for (size_t i = 0; i < found.strings.size(); ++i) {
        const StoredString& s = found.strings[i];
        const uint32_t pick = (seed + uint32_t(i) * 7u) % 5u;
        uint32_t length = s.aligned ? (s.length + pick * 3u) % 23u + 1u : s.length + 4u * (pick % 2u);
        std::string text(length, 'x');
        if (pick == 3 && length >= 3) text.replace(0, 3, "\xE6\x96\x87");
        texts.push_back(text);
    }
    return texts;
}

std::vector<const std::string*> Pointers(const std::vector<std::string>& texts) {
    std::vector<const std::string*> pointers;
    for (const std::string& text : texts) pointers.push_back(&text);
    return pointers;
}

void CheckObject(const std::vector<ClassTypeTree>& trees, const EngineLayout& layout, ObjectInfo info,
                 const ImageView& object, uint32_t seed) {
    const ObjectStrings found = FindObjectStrings(trees, info, object, layout);
    CheckExtents(found, object.Size());
    std::vector<std::string> same;
    for (const StoredString& s : found.strings)
        same.push_back(std::string(reinterpret_cast<const char*>(object.At(s.offset + 4)), s.length));
    Bytes rebuilt;
    CStringA cause;
    Expect(RewriteStrings(object, found.strings, Pointers(same), rebuilt, cause), "the same texts can be written");
    Expect(rebuilt.size() == object.Size() && (rebuilt.empty() || std::equal(rebuilt.begin(), rebuilt.end(), object.At(0))),
           "the same texts give the same bytes");

    const std::vector<std::string> other = OtherTexts(found, seed);
    Expect(RewriteStrings(object, found.strings, Pointers(other), rebuilt, cause), "other texts can be written");
    const ImageView view = ImageView(rebuilt.data(), rebuilt.size()).InOrder(object.BigEndian());
    uint64_t first = 0;
    Expect(DiffersOnlyInStrings(object, found.strings, view, first), "other texts change only the strings");
    info.byteSize = uint32_t(rebuilt.size());
    const ObjectStrings again = FindObjectStrings(trees, info, view, layout);
    CheckExtents(again, rebuilt.size());
    if (!found.byTypeTree) return;
    size_t lost = 0;
    Expect(again.byTypeTree, "the rewrite reads by the same tree");
    Expect(ReadsBackAs(again, view, Pointers(other), lost), "the rewrite reads by the tree with the texts written");
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Bytes copy(data, data + size);
    SerializedFile file{ImageView(copy.data(), copy.size())};
    if (!file.Parse()) return 0;
    std::vector<ClassTypeTree> trees;
    CStringA cause;
    if (!ReadTypeTrees(file, trees, cause)) trees.clear();
    for (uint32_t index = 0; index < file.ObjectCount() && index < kMostObjects; ++index) {
        const ObjectInfo info = file.ReadObjectInfo(index);
        if (!file.ObjectInFile(info)) continue;
        ImageView stored;
        if (!ImageView(copy.data(), copy.size()).Part(file.ObjectOffset(info), info.byteSize, stored)) continue;
        Bytes own(stored.At(0), stored.At(0) + stored.Size());
        // In the file's byte order, as the strings export reads it.
        CheckObject(trees, file.Layout(), info, file.ObjectView(own.data(), own.size()), uint32_t(size) + index);
    }
    return 0;
}
