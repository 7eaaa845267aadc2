// Text assets, shaders and fonts: what the rebuilt object holds for each kind
// of replacement file.
#include "RuleHarness.h"

#include <gtest/gtest.h>

namespace {

const std::string kBom = "\xEF\xBB\xBF";

// The rebuilt text object: the stored name field, the text as an aligned
// string, an empty last string.
Bytes TextObject(const std::string& name, const Bytes& text) {
    Bytes out = AlignedString(name);
    AppendU32(out, uint32_t(text.size()));
    AppendBytes(out, text);
    // Padding by the text's own length is enough because the name field and the length before it
    // are already multiples of four. 61930 bytes leave a remainder of 2 and take 2 zero bytes; for
    // 8 bytes the outer % 4 turns 4 into 0.
    out.resize(out.size() + (4 - text.size() % 4) % 4, 0);
    AppendU32(out, 0);
    return out;
}

Bytes TextObject(const std::string& name, const std::string& text) { return TextObject(name, ToBytes(text)); }

Bytes ShippedTable() {
    // 61930 bytes of text without a byte-order mark, like 372_common.xml.
    std::string text = "ID;EN;FR;GE;IT;SP;NL;PO;SW;RU;CN;JP;KR;PL\r\n";
    while (text.size() < 61930) text += "key;\xE4\xBD\xA0 \xE5\xA5\xBD ;fr;ge\r\n";
    // The 43-byte heading and 3095 lines of 20 bytes make 61943 bytes, so the cut takes 13 bytes
    // off the last line. The exact length matters: ShippedTableHasTheFiguresOfThePayload and the
    // first text case both rest on it.
    text.resize(61930);
    return ToBytes(text);
}

std::vector<RuleCase> TextCases() {
    // Expecting stored itself means that the object must come back unchanged, down to its last
    // byte.
    const Bytes stored = TextAssetData("common", "old text");
    // File names are made of the table index, an underscore, the stored name and the ending, so a
    // name of two dots gives "1_...xml". In the cases with a zero byte, slash, backslash or colon
    // the files are bait: "1_a" is what a name cut at its zero byte would find, and "1_sub/x.xml"
    // is what a slash taken as a folder would reach. The byte-order mark cases fix that it goes
    // only from the start of an .xml file and only when all three bytes are there.
    std::vector<RuleCase> cases = {
        {"shipped table: name field 12, new size 61952", 372, 49, stored,
         {{"372_common.xml", ShippedTable()}}, TextObject("common", ShippedTable())},
        {"empty .xml", 1, 49, stored, {{"1_common.xml", {}}}, TextObject("common", "")},
        {".xml holding only a byte-order mark", 1, 49, stored, {{"1_common.xml", ToBytes(kBom)}}, TextObject("common", "")},
        {".xml with a byte-order mark drops it", 1, 49, stored, {{"1_common.xml", ToBytes(kBom + "ID;EN\r\n")}},
         TextObject("common", "ID;EN\r\n")},
        {".xml of 1 byte is taken whole", 1, 49, stored, {{"1_common.xml", ToBytes("\xEF")}}, TextObject("common", "\xEF")},
        {".xml of 2 bytes is taken whole", 1, 49, stored, {{"1_common.xml", ToBytes("\xEF\xBB")}},
         TextObject("common", "\xEF\xBB")},
        {".xml with a byte-order mark later on keeps it", 1, 49, stored, {{"1_common.xml", ToBytes("a" + kBom)}},
         TextObject("common", "a" + kBom)},
        {".code keeps its byte-order mark", 2, 48, ShaderData("Diffuse", "old"),
         {{"2_Diffuse.code", ToBytes(kBom + "Shader {}")}}, TextObject("Diffuse", kBom + "Shader {}")},
        {"non-empty path name is dropped", 1, 49, TextAssetData("t", "old", "Assets/Texts/t.txt"),
         {{"1_t.xml", ToBytes("new")}}, TextObject("t", "new")},
        {"text asset ignores a .code file", 1, 49, stored, {{"1_common.code", ToBytes("x")}}, stored},
        {"shader ignores an .xml file", 2, 48, ShaderData("Diffuse", "old"), {{"2_Diffuse.xml", ToBytes("x")}},
         ShaderData("Diffuse", "old")},
        {"text asset without a file", 1, 49, stored, {}, stored},
        {"empty name looks up index and underscore", 3, 49, TextAssetData("", "old"), {{"3_.xml", ToBytes("new")}},
         TextObject("", "new")},
        {"name with a zero byte never matches", 1, 49, TextAssetData(std::string("a\0b", 3), "old"),
         {{"1_a", ToBytes("x")}, {"1_a.xml", ToBytes("x")}}, TextAssetData(std::string("a\0b", 3), "old")},
        {"name with a slash never leaves the folder", 1, 49, TextAssetData("sub/x", "old"),
         {{"1_sub/", {}}, {"1_sub/x.xml", ToBytes("x")}}, TextAssetData("sub/x", "old")},
#ifdef _WIN32
        {"name with a backslash never leaves the folder", 1, 49, TextAssetData("sub\\x", "old"),
         {{"1_sub/", {}}, {"1_sub\\x.xml", ToBytes("x")}}, TextAssetData("sub\\x", "old")},
        // A colon would name a stream of the file "1_c"; the file is enough to tempt a look-up.
        {"name with a colon never matches", 1, 49, TextAssetData("c:d", "old"), {{"1_c", ToBytes("x")}},
         TextAssetData("c:d", "old")},
#else
        {"name with a backslash never matches", 1, 49, TextAssetData("sub\\x", "old"),
         {{"1_sub\\x.xml", ToBytes("x")}}, TextAssetData("sub\\x", "old")},
        {"name with a colon never matches", 1, 49, TextAssetData("c:d", "old"), {{"1_c:d.xml", ToBytes("x")}},
         TextAssetData("c:d", "old")},
#endif
        {"name of two dots", 1, 49, TextAssetData("..", "old"), {{"1_...xml", ToBytes("new")}}, TextObject("..", "new")},
    };
    // Texts of 4, 5, 6 and 7 bytes take 0, 3, 2 and 1 zero bytes before the last string.
    for (size_t length = 4; length <= 7; ++length) {
        std::string text(length, 'x');
        // The same text goes into the file and the expected object, so only the length and its
        // padding change from case to case.
        cases.push_back({"text of " + std::to_string(length) + " bytes", 1, 49, stored,
                         {{"1_common.xml", ToBytes(text)}}, TextObject("common", text)});
    }
    return cases;
}

// Later engines store further fields after the three strings (every shader of
// one such game ends with a dependency count of 0 and a flag with its padding):
// they follow the rebuilt strings unchanged. Objects whose strings do not all
// fit keep nothing after them, exactly as before such fields were kept.
std::vector<RuleCase> FurtherFieldCases() {
    const Bytes dependenciesAndFlag = Concat({U32(0), Bytes{1, 0, 0, 0}});
    // Twelve different bytes, 0xA0 to 0xAB, so that fields moved, cut short or written twice
    // cannot compare equal.
    const Bytes further = Counting(12, 0xA0);
    const Replacements shaderFile = {{"1_s.code", ToBytes("Shader {}")}};
    const Replacements textFile = {{"1_t.xml", ToBytes("new")}};
    // The first six cases have three whole strings, and whatever follows them is kept, even a
    // single byte. From "object ending after its name" on, a string breaks off or claims too much,
    // and the result is just the name, the new text and an empty last string. The wrapping lengths
    // aim at 32-bit sums: 0xFFFFFFFE rounded up to a multiple of four wraps to 0, which would let
    // the string seem to fit. In the case of 4 and 3 bytes both texts fill one four-byte unit, so
    // the fields stay at the same offset.
    return {
        {"shader keeps its dependency count and flag", 1, 48, Concat({ShaderData("s", "old"), dependenciesAndFlag}),
         shaderFile, Concat({TextObject("s", "Shader {}"), dependenciesAndFlag})},
        {"text asset keeps the fields after its strings", 1, 49, Concat({TextAssetData("t", "old"), further}), textFile,
         Concat({TextObject("t", "new"), further})},
        {"non-empty path name is emptied, the fields after it kept", 1, 49,
         Concat({TextAssetData("t", "old", "a.txt"), further}), textFile, Concat({TextObject("t", "new"), further})},
        {"stored text of 4 bytes, new of 3: the fields keep their place after the new padding", 1, 49,
         Concat({TextAssetData("t", "abcd"), further}), textFile, Concat({TextObject("t", "new"), further})},
        {"further fields of one byte", 1, 48, Concat({ShaderData("s", "old"), Bytes{9}}), shaderFile,
         Concat({TextObject("s", "Shader {}"), Bytes{9}})},
        {"further fields without a replacement file", 1, 48, Concat({ShaderData("s", "old"), further}), {},
         Concat({ShaderData("s", "old"), further})},
        {"object ending after its name", 1, 49, AlignedString("t"), textFile, TextObject("t", "new")},
        {"object ending inside its text's length", 1, 49, Concat({AlignedString("t"), Bytes{3, 0}}), textFile,
         TextObject("t", "new")},
        {"text running past the object's end", 1, 49, Concat({AlignedString("t"), U32(50), further}), textFile,
         TextObject("t", "new")},
        {"text length that wraps", 1, 49, Concat({AlignedString("t"), U32(0xFFFFFFFE), further}), textFile,
         TextObject("t", "new")},
        {"object ending inside its text's padding", 1, 49, Concat({AlignedString("t"), U32(5), ToBytes("abcde")}),
         textFile, TextObject("t", "new")},
        {"object ending before its path name", 1, 49, Concat({AlignedString("t"), AlignedString("abcd"), Bytes{0, 0}}),
         textFile, TextObject("t", "new")},
        {"path name running past the object's end", 1, 48,
         Concat({AlignedString("s"), AlignedString("old"), U32(40), further}), shaderFile,
         TextObject("s", "Shader {}")},
        {"path name length that wraps", 1, 48,
         Concat({AlignedString("s"), AlignedString("old"), U32(0xFFFFFFFF), further}), shaderFile,
         TextObject("s", "Shader {}")},
        {"path name's padding past the object's end", 1, 49,
         Concat({AlignedString("t"), AlignedString("old"), U32(5), ToBytes("a.txt")}), textFile,
         TextObject("t", "new")},
    };
}

std::vector<RuleCase> FontCases() {
    const Bytes rest = Counting(40, 0xA0);
    const Bytes stored = FontData("ArialBlack", rest);  // a 10-byte name: name field 16, 52 bytes kept
    // The name field takes 4 + 10 + 2 = 16 bytes, which leaves 36 of the kept bytes for what
    // follows the name. The object named "f" further down has only 35 bytes after its name field,
    // one fewer than that.
    const Bytes kept(stored.begin(), stored.begin() + 52);
    // The cases set an order of preference: a .font file first, then the whole object from a file
    // named by index and type id, then the stored object. The expected results show the
    // difference: a .font file is added after the kept bytes, while a type file replaces
    // everything, the name included. A font too short to have its kept bytes passes over its .font
    // file and takes the type file.
    return {
        {"font keeps 52 bytes and takes the file", 3, 128, stored, {{"3_ArialBlack.font", Counting(13, 0x10)}},
         Concat({kept, Counting(13, 0x10)})},
        {"empty .font leaves the kept bytes", 3, 128, stored, {{"3_ArialBlack.font", {}}}, kept},
        {"font ignores an .xml file", 3, 128, stored, {{"3_ArialBlack.xml", ToBytes("x")}}, stored},
        {"font without a file", 3, 128, stored, {}, stored},
        // A rebuilt bitmap font changes the kept bytes (its line spacing, its
        // table's count): its whole object serves where no .font file is.
        {"font taken whole from its type_128 file", 3, 128, stored, {{"3_type_128", Counting(90, 0x30)}},
         Counting(90, 0x30)},
        {"font's .font file before its whole object", 3, 128, stored,
         {{"3_ArialBlack.font", Counting(13, 0x10)}, {"3_type_128", Counting(90, 0x30)}},
         Concat({kept, Counting(13, 0x10)})},
        {"font too short for its kept bytes taken whole", 3, 128, Concat({AlignedString("f"), Bytes(35, 3)}),
         {{"3_f.font", ToBytes("x")}, {"3_type_128", Counting(20)}}, Counting(20)},
        {"font's whole object of another type id ignored", 3, 128, stored, {{"3_type_49", Counting(20)}}, stored},
    };
}

// One fixture serves all three tables, since a case carries its own type id, files and expected
// object; the comparison itself lies in ExpectRuleResult.
class TextRule : public testing::TestWithParam<RuleCase> {};
TEST_P(TextRule, RebuildsTheObject) { ExpectRuleResult(GetParam()); }
// The prefixes Text, FurtherFields and Font keep the three runs of the same test apart. Without a
// name function gtest numbers the cases by position, so a case added in the middle renumbers those
// after it; the printed case name tells which one failed.
INSTANTIATE_TEST_SUITE_P(Text, TextRule, testing::ValuesIn(TextCases()));
INSTANTIATE_TEST_SUITE_P(FurtherFields, TextRule, testing::ValuesIn(FurtherFieldCases()));
INSTANTIATE_TEST_SUITE_P(Font, TextRule, testing::ValuesIn(FontCases()));

// Checks the test's own helpers against fixed figures, without a rebuild: if TextObject padded
// wrongly, the expected objects above would be wrong too. The name field of 12 bytes puts the text
// length at offset 12, and 12 + 4 + 61930 + 2 + 4 makes 61952.
TEST(TextRule, ShippedTableHasTheFiguresOfThePayload) {
    Bytes object = TextObject("common", ShippedTable());
    EXPECT_EQ(object.size(), 61952u);
    EXPECT_EQ(ReadU32LE(object, 12), 61930u);
}

}  // namespace
