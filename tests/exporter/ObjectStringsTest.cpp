// The strings of an object: what the scan takes and leaves, what a type tree
// finds, and the object rewritten around new texts.
#include "ObjectStrings.h"
#include "StringsTestSupport.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {
struct Found {
    // Where the length word starts, not the text, which follows 4 bytes later.
    uint32_t offset;
    std::string text;
};

struct ScanCase {
    std::string name;
    Bytes object;
    std::vector<Found> strings;
};

// Lets GoogleTest print a failing case by its name instead of dumping its bytes. It must share
// ScanCase's namespace to be found.
std::ostream& operator<<(std::ostream& out, const ScanCase& c) { return out << c.name; }

Bytes Raw(std::initializer_list<uint8_t> bytes) { return Bytes(bytes); }

const std::string kLongText =
    "A text of one hundred and eleven bytes, whose length field reads as the letter o followed by three zero bytes..";

std::vector<ScanCase> ScanCases() {
    return {
        {"AtTheStart", Concat({AlignedString("Hi"), U32(7)}), {{0, "Hi"}}},
        {"AtTheEnd", Concat({U32(7), U32(0x3F800000), AlignedString("End")}), {{8, "End"}}},
        {"LengthsOneToFour", Concat({AlignedString("a"), AlignedString("ab"), AlignedString("abc"), AlignedString("abcd")}),
         {{0, "a"}, {8, "ab"}, {16, "abc"}, {24, "abcd"}}},
        {"EmptyIsNoString", Concat({U32(0), AlignedString("next")}), {{4, "next"}}},
        // The count 2 is followed by the bytes of a length, which are no text.
        {"InsideAnArray", Concat({U32(2), AlignedString("one"), AlignedString("two")}), {{4, "one"}, {12, "two"}}},
        {"TabsAndLineEnds", AlignedString("a\tb\r\nc"), {{0, "a\tb\r\nc"}}},
        {"BeyondAscii", AlignedString("\xE5\xBC\x80\xE5\xA7\x8B"), {{0, "\xE5\xBC\x80\xE5\xA7\x8B"}}},
        {"FloatArray", Concat({U32(3), U32(0x3F800000), U32(0x40000000), U32(0x40400000)}), {}},
        {"LengthPastTheEnd", Concat({U32(9), Text("abcd")}), {}},
        {"InvalidUtf8", Concat({U32(2), Raw({0xC3, 0x28, 0, 0})}), {}},
        // Bytes that follow UTF-8's pattern but that no valid text holds (gettext refuses them).
        {"OverlongSequence", Concat({U32(2), Raw({0xC0, 0xAF, 0, 0})}), {}},
        {"Surrogate", Concat({U32(3), Raw({0xED, 0xA0, 0x80, 0})}), {}},
        {"AboveU10FFFF", Concat({U32(4), Raw({0xF4, 0x90, 0x80, 0x80})}), {}},
        // A count of 1 before a string's length 111, whose bytes read as "o": the long string is the text.
        {"LengthIsNoLetter", Concat({U32(1), AlignedString(kLongText)}), {{4, kLongText}}},
        {"CutUtf8Sequence", Concat({U32(2), Raw({'a', 0xE5, 0, 0})}), {}},
        {"MissingPadding", Concat({U32(3), Text("abc"), Raw({7}), U32(1)}), {}},
        {"PaddingCutByTheEnd", Concat({U32(3), Text("abc")}), {}},
        {"OtherControlCharacter", Concat({U32(3), Raw({'a', 1, 'b', 0})}), {}},
        {"NoLetter", Concat({U32(3), Text("123"), Raw({0})}), {}},
        // Only multiples of 4: a string that starts elsewhere is not looked at.
        {"NotAligned", Concat({Raw({0, 0}), U32(2), Text("ab"), Raw({0, 0})}), {}},
        // The scan passes over four words at a time: a string at each word of
        // such a step after words that cannot be lengths, and a word that
        // would fit the step's first bound but not its own.
        {"SecondWordOfAStep", Concat({U32(~0u), U32(~0u), U32(~0u), U32(~0u), U32(~0u), AlignedString("ab")}),
         {{20, "ab"}}},
        {"LastWordOfAStep", Concat({U32(0), U32(0), U32(0), U32(0), U32(0), U32(0), U32(0), AlignedString("end")}),
         {{28, "end"}}},
        {"FitsOnlyTheStepsBound", Concat({U32(0), U32(0), U32(0), U32(5), Text("abcd")}), {}},
    };
}

class Scan : public ::testing::TestWithParam<ScanCase> {};

TEST_P(Scan, TakesOnlyCheckedStrings) {
    const ScanCase& c = GetParam();
    Bytes object = c.object;
    ImageView view(object.data(), object.size());
    std::vector<StoredString> strings = ScanStrings(view, 0);
    // Stops here when the counts differ, since the loop indexes both lists.
    ASSERT_EQ(strings.size(), c.strings.size());
    for (size_t i = 0; i < strings.size(); ++i) {
        EXPECT_EQ(strings[i].offset, c.strings[i].offset);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(view.At(strings[i].offset + 4)), strings[i].length),
                  c.strings[i].text);
        EXPECT_TRUE(strings[i].byScan);
        // A string found by the scan has no field name, so its place is "+" and its offset, such
        // as "+8" for AtTheEnd.
        EXPECT_EQ(strings[i].where, CStringA(("+" + std::to_string(c.strings[i].offset)).c_str()));
    }
}

INSTANTIATE_TEST_SUITE_P(Strings, Scan, ::testing::ValuesIn(ScanCases()),
                         [](const ::testing::TestParamInfo<ScanCase>& info) { return info.param.name; });

// Just the fields set here differ from zero. A negative type id is a script's and gets class id
// 114; the size must be that of the bytes viewed.
ObjectInfo Info(int32_t typeId, uint32_t size) {
    ObjectInfo info{};
    info.typeId = typeId;
    info.classId = static_cast<int16_t>(typeId < 0 ? 114 : typeId);
    info.byteSize = size;
    return info;
}

// A script's header, its name included, is never taken for texts.
TEST(Strings, ScanSkipsTheScriptHeader) {
    Bytes object = ScriptObject(123, "Label", AlignedString("Start game"));
    ImageView view(object.data(), object.size());
    ObjectStrings found = FindObjectStrings({}, Info(-2, uint32_t(object.size())), view, FormatNineLayout());
    ASSERT_EQ(found.strings.size(), 1u);
    EXPECT_EQ(found.strings[0].offset, 32u);
    EXPECT_FALSE(found.byTypeTree);
    // The same bytes as an object of another class: its name is a string too.
    EXPECT_EQ(FindObjectStrings({}, Info(102, uint32_t(object.size())), view, FormatNineLayout()).strings.size(), 2u);
}

std::vector<TypeNode> Concat2(std::vector<TypeNode> a, const std::vector<TypeNode>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Builds a whole file around the object and reads the trees back from its bytes. The callers use
// the trees after file and parsed are gone, so a tree must not point into either.
std::vector<ClassTypeTree> TreesOf(int32_t classId, const std::vector<TypeNode>& nodes, const Bytes& object) {
    SerializedFileBuilder builder;
    builder.AddType(classId, nodes).AddObject(classId, object);
    Bytes file = builder.Build().bytes;
    SerializedFile parsed{ImageView(file.data(), file.size())};
    EXPECT_TRUE(parsed.Parse());
    std::vector<ClassTypeTree> trees;
    CStringA cause;
    EXPECT_TRUE(ReadTypeTrees(parsed, trees, cause)) << cause.GetString();
    return trees;
}

TEST(Strings, TypeTreeGivesEveryStringFieldWithItsPath) {
    Bytes object = ScriptObject(5, "", ScriptFields("Hello", {"a", "", "abcd"}));
    std::vector<ClassTypeTree> trees = TreesOf(-3, ScriptTree(), object);
    ObjectStrings found = FindObjectStrings(trees, Info(-3, uint32_t(object.size())), ImageView(object.data(), object.size()), FormatNineLayout());
    ASSERT_TRUE(found.byTypeTree) << found.note.GetString();
    std::vector<std::string> where;
    for (const StoredString& s : found.strings) where.push_back(s.where.GetString());
    EXPECT_EQ(where, (std::vector<std::string>{"m_Name", "m_Text", "m_Items[0].label", "m_Items[1].label",
                                               "m_Items[2].label"}));
    EXPECT_EQ(found.strings[4].length, 4u);
    EXPECT_EQ(found.strings[4].end, object.size() - 4);
}

// A tree that does not read the object is no guide: the scan serves, and says why.
TEST(Strings, TypeTreeThatDoesNotReadFallsBackToTheScan) {
    Bytes object = GuiText("Title", 1);
    std::vector<ClassTypeTree> trees = TreesOf(132, GuiTextTree(), object);
    object.resize(object.size() - 4);
    ObjectStrings found = FindObjectStrings(trees, Info(132, uint32_t(object.size())), ImageView(object.data(), object.size()), FormatNineLayout());
    EXPECT_FALSE(found.byTypeTree);
    EXPECT_NE(std::string(found.note.GetString()).find("m_PixelCorrect"), std::string::npos) << found.note.GetString();
    ASSERT_EQ(found.strings.size(), 1u);
    EXPECT_EQ(found.strings[0].where, "+12");
}

TypeNode Node(const char* type, const char* name, int32_t size, uint32_t children, int32_t flags = 0, int32_t isArray = 0) {
    return TypeNode{type, name, size, isArray, 1, flags, children};
}

// A "string" node over an array of elements of the given type and size.
std::vector<TypeNode> StringOf(const char* element, int32_t size, int32_t flags = 0x4000) {
    return {Node("string", "m_Text", -1, 1, flags), Node("Array", "Array", -1, 2, 0, 1), Node("int", "size", 4, 0),
            Node(element, "data", size, 0)};
}

std::vector<TypeNode> Root(std::vector<TypeNode> fields, uint32_t children) {
    fields.insert(fields.begin(), Node("Thing", "Base", -1, children));
    return fields;
}

struct TreeCase {
    const char* name;
    std::vector<TypeNode> tree;
    Bytes object;
    std::vector<std::string> texts;  // the strings the tree finds
};

std::vector<TreeCase> TreeCases() {
    const std::vector<TypeNode> empty = {Node("vector", "m_Empty", -1, 1), Node("Array", "Array", -1, 2, 0, 1),
                                         Node("int", "size", 4, 0), Node("Nothing", "data", 0, 0, 0x4000)};
    std::vector<TypeNode> padded = {Node("UInt8", "m_Flag", 1, 0)};
    padded.insert(padded.end(), empty.begin(), empty.end());
    padded.push_back(Node("UInt8", "m_Last", 1, 0));
    return {
        {"OneByteCharacters", Root(StringOf("char", 1), 1), AlignedString("Hello"), {"Hello"}},
        // Only a string of one-byte characters is a text; other "strings" are read as their fields.
        {"ZeroByteElements", Root(StringOf("char", 0), 1), U32(1000000), {}},
        {"TwoByteElements", Root(StringOf("UInt16", 2), 1), Concat({U32(2), Raw({'a', 0, 'b', 0})}), {}},
        {"FourByteElements", Root(StringOf("int", 4), 1), Concat({U32(1), Text("abcd")}), {}},
        {"ElementWithFields", Root({Node("string", "m_Text", -1, 1), Node("Array", "Array", -1, 2, 0, 1),
                                    Node("int", "size", 4, 0), Node("Pair", "data", 1, 1), Node("char", "c", 1, 0)},
                                   1),
         Concat({U32(2), Text("ab")}), {}},
        // Elements that read nothing: the first pads to a multiple of 4, the others add nothing.
        {"ElementsOfNoBytesAfterPadding", Root(padded, 3), Concat({Raw({7}), U32(3), Raw({0, 0, 0, 9})}), {}},
    };
}

TEST(Strings, TypeTreeTakesOnlyStringsOfOneByteCharacters) {
    for (const TreeCase& c : TreeCases()) {
        std::vector<ClassTypeTree> trees = TreesOf(21, c.tree, c.object);
        ObjectStrings found = FindObjectStrings(trees, Info(21, uint32_t(c.object.size())),
                                                ImageView(const_cast<uint8_t*>(c.object.data()), c.object.size()),
                                                FormatNineLayout());
        EXPECT_TRUE(found.byTypeTree) << c.name << ": " << found.note.GetString();
        std::vector<std::string> texts;
        for (const StoredString& s : found.strings) {
            EXPECT_LE(s.offset + 4ull + s.length, s.end) << c.name;
            EXPECT_LE(s.end, c.object.size()) << c.name;
            texts.push_back(std::string(reinterpret_cast<const char*>(c.object.data() + s.offset + 4), s.length));
        }
        EXPECT_EQ(texts, c.texts) << c.name;
    }
}

// Padding that is not zero stays as stored while the length does: the same
// texts give the same bytes, and the check's comparison takes it.
TEST(Strings, RewriteKeepsStoredPaddingOfAnUnchangedLength) {
    Bytes object = Concat({U32(2), Text("ab"), Raw({0x55, 0x66}), U32(9)});
    std::vector<ClassTypeTree> trees = TreesOf(21, Root(Concat2(StringOf("char", 1), {Node("int", "m_Next", 4, 0)}), 2), object);
    ImageView view(object.data(), object.size());
    ObjectStrings found = FindObjectStrings(trees, Info(21, uint32_t(object.size())), view, FormatNineLayout());
    ASSERT_TRUE(found.byTypeTree) << found.note.GetString();
    ASSERT_EQ(found.strings.size(), 1u);
    struct Case {
        std::string text;
        Bytes expected;
    } cases[] = {
        {"ab", object},
        {"cd", Concat({U32(2), Text("cd"), Raw({0x55, 0x66}), U32(9)})},
        {"abc", Concat({U32(3), Text("abc"), Raw({0}), U32(9)})},
    };
    for (const Case& c : cases) {
        Bytes out;
        CStringA cause;
        ASSERT_TRUE(RewriteStrings(view, found.strings, {&c.text}, out, cause)) << cause.GetString();
        EXPECT_EQ(out, c.expected) << c.text;
        uint64_t at = 0;
        EXPECT_TRUE(DiffersOnlyInStrings(view, found.strings, ImageView(out.data(), out.size()), at)) << c.text << " at " << at;
    }
    // Padding of a new length is zeros, as the engine writes it.
    Bytes other = Concat({U32(3), Text("abc"), Raw({0x55}), U32(9)});
    uint64_t at = 0;
    EXPECT_FALSE(DiffersOnlyInStrings(view, found.strings, ImageView(other.data(), other.size()), at));
    EXPECT_EQ(at, 7u);
}

TEST(Strings, RewriteRedoesLengthsAndPaddingAndKeepsTheRest) {
    // The strings start at 4 and 16. The numbers around them are not taken for lengths: 9 is
    // followed by the bytes of the length 2, which are control characters, and 7 has nothing after
    // it.
    Bytes object = Concat({U32(9), AlignedString("ab"), U32(8), AlignedString("abcd"), U32(7)});
    ImageView view(object.data(), object.size());
    std::vector<StoredString> strings = ScanStrings(view, 0);
    ASSERT_EQ(strings.size(), 2u);
    struct Case {
        std::string first, second;
        Bytes expected;
    } cases[] = {
        {"ab", "abcd", object},
        {"abcde", "", Concat({U32(9), AlignedString("abcde"), U32(8), U32(0), U32(7)})},
        {"x", "\xE4\xB8\xAD\xE6\x96\x87", Concat({U32(9), AlignedString("x"), U32(8), AlignedString("\xE4\xB8\xAD\xE6\x96\x87"), U32(7)})},
    };
    for (const Case& c : cases) {
        Bytes out;
        CStringA cause;
        // One text for each string, in the same order.
        ASSERT_TRUE(RewriteStrings(view, strings, {&c.first, &c.second}, out, cause)) << cause.GetString();
        EXPECT_EQ(out, c.expected) << c.first;
        uint64_t at = 0;
        EXPECT_TRUE(DiffersOnlyInStrings(view, strings, ImageView(out.data(), out.size()), at)) << c.first << " at " << at;
    }
}

// The check's comparison: where a whole-object file first departs from the
// stored object outside its strings.
TEST(Strings, DifferenceOutsideTheStringsIsFoundAtItsFirstByte) {
    // 9 at 0, the length 2 at 4, "ab" at 8, its padding at 10 and 11, and 8 at 12: 16 bytes in
    // all.
    Bytes object = Concat({U32(9), AlignedString("ab"), U32(8)});
    ImageView view(object.data(), object.size());
    std::vector<StoredString> strings = ScanStrings(view, 0);
    struct Case {
        const char* name;
        Bytes candidate;
        // An offset in the candidate, not in the stored object. With "abcdef" the string ends at
        // 16 instead of 12, so the changed number after it is reported at 16. A candidate that is
        // cut short differs where it ends, here at 14.
        uint64_t first;
    } cases[] = {
        {"ChangedNumberBefore", Concat({U32(10), AlignedString("ab"), U32(8)}), 0},
        {"ChangedNumberAfterLongerText", Concat({U32(9), AlignedString("abcdef"), U32(6)}), 16},
        {"LengthPastTheEnd", Concat({U32(9), U32(50), Text("ab")}), 4},
        {"PaddingNotZero", Concat({U32(9), U32(2), Text("ab"), Bytes{0, 1}, U32(8)}), 11},
        {"BytesAfterTheEnd", Concat({U32(9), AlignedString("ab"), U32(8), U32(0)}), 16},
        {"CutShort", Concat({U32(9), AlignedString("ab"), Bytes{8, 0}}), 14},
    };
    for (const Case& c : cases) {
        uint64_t at = 0;
        // The const_cast is there because ImageView takes a pointer to bytes that may be changed.
        EXPECT_FALSE(DiffersOnlyInStrings(view, strings, ImageView(const_cast<uint8_t*>(c.candidate.data()), c.candidate.size()), at))
            << c.name;
        EXPECT_EQ(at, c.first) << c.name;
    }
}

// An unaligned string may change its length only by whole multiples of 4:
// the bytes after it keep their alignment then.
TEST(Strings, UnalignedStringKeepsTheAlignmentAfterIt) {
    Bytes object = Concat({U32(2), Text("ab"), Bytes{5}});
    // Made by hand, because the scan reports only strings with their padding. Here the text ends
    // at 4 + 2 = 6 and the byte 5 follows at once.
    StoredString string;
    string.offset = 0;
    string.length = 2;
    string.end = 6;
    string.aligned = false;
    string.where = "m_Key";
    ImageView view(object.data(), object.size());
    Bytes out;
    CStringA cause;
    std::string three = "abc", six = "abcdef";
    // Three bytes for two would move the byte 5 from offset 6 to 7, so the rewrite is refused and
    // the cause names the field. Six bytes move it by 4, to 10, which keeps its place within a
    // word.
    EXPECT_FALSE(RewriteStrings(view, {string}, {&three}, out, cause));
    EXPECT_NE(std::string(cause.GetString()).find("m_Key"), std::string::npos);
    ASSERT_TRUE(RewriteStrings(view, {string}, {&six}, out, cause));
    EXPECT_EQ(out, Concat({U32(6), Text("abcdef"), Bytes{5}}));
}
}  // namespace

namespace {
// Objects of random words, small numbers, zeros and strings of every short
// length, cut anywhere: the scan stays inside them, the same texts give the
// object back byte for byte, and other texts change nothing but the strings.
TEST(Strings, RandomObjectsComeBackAndChangeOnlyInTheirStrings) {
    // A xorshift generator with a fixed start, so a failing round can be run again. The start must
    // not be 0, since the shifts would then give 0 for ever.
    uint32_t state = 0x1234567u;
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    size_t found = 0;
    for (int round = 0; round < 2000; ++round) {
        Bytes object;
        // Takes one random number for the count, 0 to 11 fields; an empty object is among the
        // inputs.
        for (int field = next() % 12; field > 0; --field) {
            switch (next() % 5) {
            case 0: AppendU32(object, next()); break;
            case 1: AppendU32(object, next() % 8); break;
            case 2: AppendU32(object, 0); break;
            // Cases 3 and 4 both come here, so about two fields in five are strings, of 0 to 8
            // letters.
            default: AppendBytes(object, AlignedString(std::string("abcdefgh").substr(0, next() % 9))); break;
            }
        }
        // Cuts off up to 3 bytes, which can split the last padding or text. An object that is not
        // empty has at least 4 bytes, so the size cannot go below zero.
        object.resize(object.size() - (object.empty() ? 0 : next() % 4));
        ImageView view(object.data(), object.size());
        std::vector<StoredString> strings = ScanStrings(view, next() % 3 == 0 ? next() % 16 : 0);
        found += strings.size();
        std::vector<std::string> same, other;
        for (const StoredString& s : strings) {
            ASSERT_LE(uint64_t(s.end), object.size());
            same.push_back(std::string(reinterpret_cast<const char*>(view.At(s.offset + 4)), s.length));
            // Up to 6 letters, whatever the old length, so strings grow, shrink and become empty.
            other.push_back(std::string(next() % 7, 'x'));
        }
        // Pointers are taken once both lists are complete, because push_back may move the strings
        // they point to.
        std::vector<const std::string*> samePointers, otherPointers;
        for (size_t i = 0; i < strings.size(); ++i) {
            samePointers.push_back(&same[i]);
            otherPointers.push_back(&other[i]);
        }
        Bytes back, changed;
        CStringA cause;
        ASSERT_TRUE(RewriteStrings(view, strings, samePointers, back, cause));
        // ASSERT ends the test at the first bad round rather than reporting up to 2000 of them.
        ASSERT_EQ(back, object) << "round " << round;
        ASSERT_TRUE(RewriteStrings(view, strings, otherPointers, changed, cause));
        uint64_t at = 0;
        EXPECT_TRUE(DiffersOnlyInStrings(view, strings, ImageView(changed.data(), changed.size()), at)) << round << " at " << at;
    }
    EXPECT_GT(found, 1000u);  // the objects do hold strings for the scan to take
}
}  // namespace
