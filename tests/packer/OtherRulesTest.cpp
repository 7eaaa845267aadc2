// Whole-object files, text boxes, and objects too short for the fields their
// rule reads.
#include "RuleHarness.h"

#include <gtest/gtest.h>

namespace {

// The length matters as much as the bytes: three bytes are skipped at the start of a text-box
// file, whatever they are.
const std::string kBom = "\xEF\xBB\xBF";
const std::string kSep = "[3d12345678";  // a separator: "[3d" and 8 bytes never read

// Puts the marker at offset 16, right after the first 16 bytes, and the rest at offset 20. The
// value 123 there, together with a negative type id, makes an object a text box.
Bytes Marked(const Bytes& first16, uint32_t marker, const Bytes& rest) { return Concat({first16, U32(marker), rest}); }

// A whole-object file is named by table position and signed type id, so position 7 with type -3
// looks for "7_type_-3". Its bytes become the object as they are, even when there are none or more
// than were stored.
std::vector<RuleCase> WholeObjectCases() {
    const Bytes object = Counting(20);
    // Each of these two objects misses one half of the text-box test: this one has a negative type
    // but the marker 124, the next has the marker 123 but a positive type. Both must therefore
    // fall to the whole-object rule.
    const Bytes notTextBox = Marked(Bytes(16, 1), 124, Concat({U32(0), AlignedString("text")}));
    const Bytes positiveWithMarker = Marked(Bytes(16, 1), 123, Concat({U32(0), AlignedString("text")}));
    return {
        {"type 21 at position 5", 5, 21, object, {{"5_type_21", Counting(13, 0x40)}}, Counting(13, 0x40)},
        {"type -3 at position 7 that is no text box", 7, -3, notTextBox, {{"7_type_-3", Counting(9)}}, Counting(9)},
        {"empty whole-object file", 5, 21, object, {{"5_type_21", {}}}, {}},
        {"larger than the stored object", 2, 114, object, {{"2_type_114", Counting(300)}}, Counting(300)},
        {"positive type id with the text-box mark", 3, 114, positiveWithMarker,
         {{"3_type_114", ToBytes("whole")}, {"txt.txtbox", ToBytes(kBom + "X" + kSep)}}, ToBytes("whole")},
        {"negative type id under 20 bytes is no text box", 2, -3, Bytes(16, 2), {{"2_type_-3", ToBytes("w")}},
         ToBytes("w")},
        {"no file", 5, 21, object, {{"5_type_2", ToBytes("x")}, {"5_type_211", ToBytes("x")}}, object},
        {"a folder of the file's name is no file", 5, 21, object, {{"5_type_21/", {}}}, object},
    };
}

std::vector<RuleCase> TextBoxCases() {
    // These bytes follow the text in the stored object and must come through a replacement
    // unchanged, whether the new text is shorter, equal or longer.
    const Bytes tail{9, 8, 7, 6, 5};
    const Bytes stored = TextBoxData("hello", tail);
    // Three bytes are skipped, then the text runs up to the next "[3d". "Hello" plus a separator
    // thus gives "lo", and in "a[3b[d" neither bracket starts a full match, so it stays text. The
    // 8 bytes after "[3d" need not exist: the 7-byte file ending in "X[3d" still yields "X".
    // Without a full match the object keeps its own text, and a whole-object file is not used in
    // its place.
    return {
        {"first text of the file", 2, -3, stored, {{"txt.txtbox", ToBytes(kBom + "X" + kSep)}}, TextBoxData("X", tail)},
        {"separator at the cursor: empty text", 2, -3, stored, {{"txt.txtbox", ToBytes(kBom + kSep)}},
         TextBoxData("", tail)},
        {"5 bytes for 5 bytes: same size", 2, -3, stored, {{"txt.txtbox", ToBytes(kBom + "world" + kSep)}},
         TextBoxData("world", tail)},
        {"first 3 bytes skipped even without a byte-order mark", 2, -3, stored,
         {{"txt.txtbox", ToBytes("Hello" + kSep)}}, TextBoxData("lo", tail)},
        {"text with a lone bracket", 2, -3, stored, {{"txt.txtbox", ToBytes(kBom + "a[3b[d" + kSep)}},
         TextBoxData("a[3b[d", tail)},
        {"only 8 bytes after the last separator still count", 2, -3, stored, {{"txt.txtbox", ToBytes(kBom + "X[3d")}},
         TextBoxData("X", tail)},
        {"no separator: copied unchanged", 2, -3, stored, {{"txt.txtbox", ToBytes(kBom + "no separator")}}, stored},
        {"separator cut short: copied unchanged", 2, -3, stored, {{"txt.txtbox", ToBytes(kBom + "X[3")}}, stored},
        {"text-box file of 3 bytes", 2, -3, stored, {{"txt.txtbox", ToBytes(kBom)}}, stored},
        {"text-box file of 2 bytes", 2, -3, stored, {{"txt.txtbox", ToBytes("[3")}}, stored},
        {"empty text-box file", 2, -3, stored, {{"txt.txtbox", {}}}, stored},
        {"no text-box file, even with a whole-object file", 7, -3, stored, {{"7_type_-3", ToBytes("whole")}}, stored},
        {"text-box file as a folder", 2, -3, stored, {{"txt.txtbox/", {}}}, stored},
        {"empty tail", 2, -3, TextBoxData("hello", {}), {{"txt.txtbox", ToBytes(kBom + "abcdefg" + kSep)}},
         TextBoxData("abcdefg", {})},
    };
}

// Too short for what the rule reads or keeps: copied unchanged, whatever file waits.
std::vector<RuleCase> ShortObjectCases() {
    // Files for position 1 under several rules and names, including the empty name and the names
    // "abcd", "f" and "t" that objects below carry. A rule that went on despite a short object
    // could then find a file and change the result.
    const Replacements all = {{"1_.xml", ToBytes("x")}, {"1_.code", ToBytes("x")}, {"1_.font", ToBytes("x")},
                              {"1_.dds", DdsFile(1, 1, Bytes(4, 0))}, {"1_abcd.xml", ToBytes("x")},
                              {"1_f.font", ToBytes("x")}, {"1_t.dds", DdsFile(1, 1, Bytes(4, 0))},
                              {"txt.txtbox", ToBytes(kBom + "X" + kSep)}};
    // The name is whole here and in the texture below, so these objects fall short only in the
    // fields after it.
    const Bytes fontShort = Concat({AlignedString("f"), Bytes(35, 3)});
    const Bytes textureShort = Concat({AlignedString("t"), Bytes(55, 3)});
    // In a text box the text length stands at offset 24 and the text at 28, so a 24-byte object
    // ends before the length. "hello" needs 8 bytes with its padding and only 5 are left. The
    // length 0xFFFFFFFE, rounded up to a multiple of 4 in 32 bits, becomes 0 and would seem to
    // fit; the size check must not be fooled by that.
    return {
        {"text asset of 3 bytes", 1, 49, Bytes{1, 0, 0}, all, Bytes{1, 0, 0}},
        {"text asset with no bytes", 1, 49, {}, all, {}},
        {"shader of 3 bytes", 1, 48, Bytes{0, 0, 0}, all, Bytes{0, 0, 0}},
        {"name longer than the object", 1, 49, Concat({U32(8), ToBytes("abcd")}), all, Concat({U32(8), ToBytes("abcd")})},
        {"name padding past the object", 1, 49, Concat({U32(3), ToBytes("abc")}), all, Concat({U32(3), ToBytes("abc")})},
        {"name length 0x7FFFFFFF", 1, 49, Concat({U32(0x7FFFFFFF), Bytes(8, 1)}), all,
         Concat({U32(0x7FFFFFFF), Bytes(8, 1)})},
        {"name length 0xFFFFFFFF", 1, 128, Concat({U32(0xFFFFFFFF), Bytes(40, 1)}), all,
         Concat({U32(0xFFFFFFFF), Bytes(40, 1)})},
        {"font with 35 bytes after its name", 1, 128, fontShort, all, fontShort},
        {"texture with 55 bytes after its name", 1, 28, textureShort, all, textureShort},
        {"texture name longer than the object", 1, 28, Concat({U32(100), Bytes(60, 1)}), all,
         Concat({U32(100), Bytes(60, 1)})},
        {"text box of 24 bytes: no room for its text length", 1, -3, Marked(Bytes(16, 1), 123, Bytes(4, 1)), all,
         Marked(Bytes(16, 1), 123, Bytes(4, 1))},
        {"text box whose text runs past its end", 1, -3, Marked(Bytes(16, 1), 123, Concat({U32(0), U32(100), Bytes(8, 1)})),
         all, Marked(Bytes(16, 1), 123, Concat({U32(0), U32(100), Bytes(8, 1)}))},
        {"text box whose text padding runs past its end", 1, -3,
         Marked(Bytes(16, 1), 123, Concat({U32(0), U32(5), ToBytes("hello")})), all,
         Marked(Bytes(16, 1), 123, Concat({U32(0), U32(5), ToBytes("hello")}))},
        {"text box whose text length wraps", 1, -3, Marked(Bytes(16, 1), 123, Concat({U32(0), U32(0xFFFFFFFE), Bytes(8, 1)})),
         all, Marked(Bytes(16, 1), 123, Concat({U32(0), U32(0xFFFFFFFE), Bytes(8, 1)}))},
    };
}

class OtherRule : public testing::TestWithParam<RuleCase> {};
TEST_P(OtherRule, RebuildsTheObject) { ExpectRuleResult(GetParam()); }
INSTANTIATE_TEST_SUITE_P(WholeObject, OtherRule, testing::ValuesIn(WholeObjectCases()));
INSTANTIATE_TEST_SUITE_P(TextBox, OtherRule, testing::ValuesIn(TextBoxCases()));
INSTANTIATE_TEST_SUITE_P(TooShort, OtherRule, testing::ValuesIn(ShortObjectCases()));

// ---- Text boxes take the texts in table order ----

struct Walked {
    Bytes output;
    // The input file, kept with its offsets so that objects can be found in it and in the output.
    BuiltFile built;
};

// An object's index in the list is its index in the table, which the tests below rely on. The
// text-box file is the only replacement, so any changed object got its text from there.
Walked RebuildObjects(const std::vector<std::pair<int32_t, Bytes>>& objects, const std::string& textBoxFile) {
    SerializedFileBuilder builder;
    for (const auto& object : objects) builder.AddObject(object.first, object.second);
    Walked walked{Bytes(), builder.Build()};
    RebuildResult run = Rebuild(walked.built.bytes, {{"txt.txtbox", ToBytes(textBoxFile)}});
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_EQ(run.result, 0) << run.error;
    walked.output = run.output;
    return walked;
}

// Uses the input's table and data offsets on the output. That holds because a rebuild changes
// sizes and places inside the table but not the length of the metadata.
Bytes ObjectAt(const Walked& w, uint32_t index) {
    return ObjectBytes(w.output, w.built.dataOffset, ReadEntry(w.output, w.built.tableOffset, index));
}

TEST(TextBoxOrder, ThreeTextBoxesTakeXYZWhateverStandsBetween) {
    // The objects in between each miss a condition: object 1 has the marker but a positive type,
    // object 3 is a text asset, object 4 ends before the marker, object 5 has the marker 7. If one
    // of them used up a text, the later boxes would not get "Y" and "Z". Object 2 shows that type
    // -5 takes a text just as -3 does.
    Walked w = RebuildObjects({{-3, TextBoxData("a")},
                               {21, Marked(Bytes(16, 0), 123, Bytes(12, 0))},
                               {-5, TextBoxData("b")},
                               {49, TextAssetData("x", "y")},
                               {-3, Bytes(16, 0)},
                               {-3, Marked(Bytes(16, 0), 7, Bytes(12, 0))},
                               {-3, TextBoxData("c")}},
                              kBom + "X" + kSep + "Y" + kSep + "Z" + kSep);
    EXPECT_EQ(ObjectAt(w, 0), TextBoxData("X"));
    EXPECT_EQ(ObjectAt(w, 2), TextBoxData("Y"));
    EXPECT_EQ(ObjectAt(w, 6), TextBoxData("Z"));
    // Each side is read through its own file's table entry, so the comparison holds even if an
    // object has moved.
    for (uint32_t other : {1u, 3u, 4u, 5u})
        EXPECT_EQ(ObjectAt(w, other), ObjectBytes(w.built.bytes, w.built.dataOffset, ReadEntry(w.built.bytes, w.built.tableOffset, other)))
            << "object " << other << " is no text box";
}

TEST(TextBoxOrder, MoreTextBoxesThanTextsKeepTheirOwn) {
    // After "X" only an unfinished "Y" remains. Object 1 gets nothing from it, and object 2 must
    // not start again at the top of the file and take "X" a second time.
    Walked w = RebuildObjects({{-3, TextBoxData("a")}, {-3, TextBoxData("b")}, {-3, TextBoxData("c")}},
                              kBom + "X" + kSep + "Y");
    EXPECT_EQ(ObjectAt(w, 0), TextBoxData("X"));
    EXPECT_EQ(ObjectAt(w, 1), TextBoxData("b")) << "the last text has no separator";
    EXPECT_EQ(ObjectAt(w, 2), TextBoxData("c")) << "the cursor is past the end";
}

TEST(TextBoxOrder, ShortTextBoxTakesNoText) {
    // The first object has the right type and marker but ends at 24 bytes, before its text length.
    // The second text is there to tell the outcomes apart: had the short box used up "X", object 1
    // would hold "Y".
    Walked w = RebuildObjects({{-3, Marked(Bytes(16, 0), 123, Bytes(4, 0))}, {-3, TextBoxData("b")}},
                              kBom + "X" + kSep + "Y" + kSep);
    EXPECT_EQ(ObjectAt(w, 1), TextBoxData("X")) << "the object too short for a text did not use one up";
}

}  // namespace
