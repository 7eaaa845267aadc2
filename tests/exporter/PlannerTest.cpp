// What the exporter decides for each kind of stored object: the file the
// repacker looks for, whether a file is written, and whether it packs back.
#include "ExportTestSupport.h"

#include <gtest/gtest.h>

namespace {
// One row of the table: an object that is put alone into a serialized file, and the plan expected
// for it. As it is the only object, its table position is 0, which is why the expected names begin
// with "0_", except for text boxes, which share txt.txtbox.
struct PlanCase {
    const char* label;
    int32_t typeId;
    Bytes data;
    // An empty name is expected where no usable name could be read. A refused object can still
    // have one: '?' gives NotWritten with "0_a?b.xml", while '/' or a NUL byte gives NotWritten
    // with no name.
    std::string fileName;
    Verdict verdict;
    const char* note;  // a part of the note; "" for none
};

// Bytes 1, 8, 15 and so on, modulo 256, so that a moved or cut range compares unequal. The first
// zero comes at index 73 (73 * 7 + 1 = 512), so shorter contents hold no zero that could pass for
// padding.
Bytes Pixels(size_t n) {
    Bytes out(n);
    for (size_t i = 0; i < n; ++i) out[i] = uint8_t(i * 7 + 1);
    return out;
}

// A texture whose two image sizes and stored data length are given apart.
Bytes TextureWithSizes(uint32_t completeSize, uint32_t dataCount, size_t pixelBytes) {
    // Builds a well-formed texture first and then patches two header fields, so that only the
    // sizes disagree with the data. (20, 20, 16) declares 20 bytes where 16 are stored; (8, 48,
    // 48) declares an image of 8 bytes but stores six times as much.
    Bytes data = TextureData("t", 2, 2, 4, Pixels(pixelBytes));
    // Four bytes of length, one letter and three bytes of padding. A longer name would move both
    // patched fields.
    const size_t fields = 8;  // the name field of "t"
    // Both fields are little-endian: byte i takes bits 8 * i and up, so 20 is stored as 20, 0, 0,
    // 0. The second field is the last four bytes of the 56-byte header, at 8 + 52 = 60, and the
    // pixels begin at 64.
    for (int i = 0; i < 4; ++i) {
        data[fields + 8 + i] = uint8_t(completeSize >> (8 * i));
        data[fields + 52 + i] = uint8_t(dataCount >> (8 * i));
    }
    return data;
}

// Changes its own copy; the data must not be empty. After 9 pixel bytes, which are padded to 12,
// the last byte is padding, so setting it to 1 spoils the padding and leaves the pixels alone.
Bytes WithLastByte(Bytes data, uint8_t last) {
    data.back() = last;
    return data;
}

// Needs data that is not empty. With 9 pixel bytes it leaves two of the three padding bytes, so
// the object ends inside its padding.
Bytes WithoutLastByte(Bytes data) {
    data.pop_back();
    return data;
}

// The string field is passed as raw bytes, not as a text, so that a case can give it a wrong
// length or non-zero padding. It begins at offset 24, after six words; the fifth, 123 at offset
// 16, is the mark that the cases without a text box lack or change.
Bytes TextBoxWithText(const Bytes& stringField, const Bytes& tail) {
    return Concat({U32(0), U32(7), U32(0), U32(11), U32(123), U32(1), stringField, tail});
}

// The table is built on the first call and then shared, so it is ready whenever the instantiation
// asks for its size, and references into it stay valid for the whole run.
const std::vector<PlanCase>& Cases() {
    // Several rows sit right at a limit. A name of 249 bytes gives 2 + 249 + 4 = 255 bytes with
    // "0_" and ".xml", and one more byte is refused. A font with 35 bytes after its name is one
    // short of the 36 kept bytes, and 19 bytes cannot hold the mark at offsets 16 to 19. The
    // shader's byte-order mark is a literal of its own because the "c" of "code" would otherwise
    // be read as another hex digit.
    static const std::vector<PlanCase> cases = {
        {"text asset", 49, TextAssetData("common", "ID;EN\r\n1;Yes"), "0_common.xml", Verdict::Exact, ""},
        {"text asset with a path name", 49, TextAssetData("common", "x", "Assets/common.txt"), "0_common.xml",
         Verdict::NotExact, "last string is not empty"},
        {"text asset with fields after its last string", 49, Concat({TextAssetData("a", "xyz"), U32(9)}), "0_a.xml",
         Verdict::Exact, ""},
        {"text asset with a path name and fields after it", 49, Concat({TextAssetData("a", "xyz", "p"), U32(9)}),
         "0_a.xml", Verdict::NotExact, "last string is not empty"},
        {"text asset whose last string runs past its end", 49, Concat({AlignedString("a"), AlignedString("x"), U32(9),
         Text("abcd")}), "0_a.xml", Verdict::NotExact, "last string runs past"},
        {"text asset with non-zero padding", 49, Concat({AlignedString("a"), U32(5), Text("abcde"), Bytes{1, 0, 0}, U32(0)}),
         "0_a.xml", Verdict::NotExact, "padding bytes are not zero"},
        {"text asset ending after its text", 49, Concat({AlignedString("a"), AlignedString("abcd")}), "0_a.xml",
         Verdict::NotExact, "ends before its last string"},
        {"text asset ending inside its padding", 49, Concat({AlignedString("a"), U32(5), Text("abcde")}), "0_a.xml",
         Verdict::NotExact, "ends inside the text's padding"},
        {"text asset beginning with a byte-order mark", 49, TextAssetData("b", "\xEF\xBB\xBFID;EN"), "0_b.xml",
         Verdict::Exact, "byte-order mark"},
        {"text asset whose text runs past its end", 49, Concat({AlignedString("a"), U32(50), Text("abcd")}), "0_a.xml",
         Verdict::NotWritten, "text runs past"},
        {"text asset ending after its name", 49, AlignedString("a"), "0_a.xml", Verdict::NotWritten, "ends before its text"},
        {"text asset whose name runs past its end", 49, Concat({U32(100), Text("abcd")}), "", Verdict::NotWritten,
         "name field runs past"},
        {"object shorter than a name length", 49, Bytes{1, 0}, "", Verdict::NotWritten, "name field runs past"},
        {"name with a slash", 49, TextAssetData("a/b", "x"), "", Verdict::NotWritten, "'/'"},
        {"name with a backslash", 49, TextAssetData("a\\b", "x"), "", Verdict::NotWritten, "'/'"},
        {"name with a colon", 49, TextAssetData("c:x", "x"), "", Verdict::NotWritten, "'/'"},
        {"name with a NUL byte", 49, TextAssetData(std::string("a\0b", 3), "x"), "", Verdict::NotWritten, "NUL"},
        {"name with a question mark", 49, TextAssetData("a?b", "x"), "0_a?b.xml", Verdict::NotWritten, "Windows"},
        {"name with a line feed", 49, TextAssetData("a\nb", "x"), "0_a\nb.xml", Verdict::NotWritten, "Windows"},
        {"name of 249 bytes", 49, TextAssetData(std::string(249, 'n'), "x"), "0_" + std::string(249, 'n') + ".xml",
         Verdict::Exact, ""},
        {"name of 250 bytes", 49, TextAssetData(std::string(250, 'n'), "x"), "0_" + std::string(250, 'n') + ".xml",
         Verdict::NotWritten, "longer than file systems allow"},
        {"name \"..\"", 49, TextAssetData("..", "x"), "0_...xml", Verdict::Exact, ""},
        {"empty name", 49, TextAssetData("", "x"), "0_.xml", Verdict::Exact, ""},
        {"shader", 48, ShaderData("Diffuse", "Shader \"Diffuse\" {}"), "0_Diffuse.code", Verdict::Exact, ""},
        {"shader beginning with a byte-order mark", 48, ShaderData("s", "\xEF\xBB\xBF" "code"), "0_s.code", Verdict::Exact, ""},
        {"shader with a dependency count and a flag after its path", 48,
         Concat({ShaderData("s", "code"), U32(0), Bytes{1, 0, 0, 0}}), "0_s.code", Verdict::Exact, ""},
        {"font", 128, FontData("Arial", Pixels(100)), "0_Arial.font", Verdict::Exact, ""},
        {"font with nothing after its kept bytes", 128, FontData("Arial", Bytes()), "0_Arial.font", Verdict::Exact, ""},
        {"font shorter than its kept bytes", 128, Concat({AlignedString("f"), Pixels(35)}), "", Verdict::NotWritten,
         "36 kept bytes"},
        {"texture RGB24", 28, TextureData("InGamePopup", 2, 1, 3, Pixels(6)), "0_InGamePopup.dds", Verdict::Exact, ""},
        {"texture DXT5 with mipmaps", 28, TextureData("m", 4, 4, 12, Pixels(32), true), "0_m.dds", Verdict::Exact, ""},
        {"texture of an unknown format", 28, TextureData("p", 4, 4, 30, Pixels(8)), "0_p.dds", Verdict::NotWritten,
         "format 30"},
        {"texture with bytes after its image data", 28, Concat({TextureData("t", 2, 2, 4, Pixels(16)), U32(1)}),
         "0_t.dds", Verdict::NotExact, "bytes follow its image data"},
        {"texture RGB24 of 9 bytes and its zero padding", 28, TextureData("o", 3, 1, 3, Pixels(9)), "0_o.dds",
         Verdict::Exact, ""},
        {"texture Alpha8 of 5 bytes and its zero padding", 28, TextureData("a", 5, 1, 1, Pixels(5)), "0_a.dds",
         Verdict::Exact, ""},
        {"texture whose padding is not zero", 28, WithLastByte(TextureData("o", 3, 1, 3, Pixels(9)), 1), "0_o.dds",
         Verdict::NotExact, "not its zero padding"},
        {"texture with zeros beyond its padding", 28, Concat({TextureData("t", 2, 2, 4, Pixels(16)), U32(0)}),
         "0_t.dds", Verdict::NotExact, "not its zero padding"},
        {"texture with part of its padding", 28, WithoutLastByte(TextureData("o", 3, 1, 3, Pixels(9))), "0_o.dds",
         Verdict::NotExact, "not its zero padding"},
        {"texture whose image data runs past its end", 28, TextureWithSizes(20, 20, 16), "0_t.dds", Verdict::NotExact,
         "runs past"},
        {"texture with six images", 28, TextureWithSizes(8, 48, 48), "0_t.dds", Verdict::NotExact,
         "complete image size differs"},
        {"texture shorter than its header", 28, Concat({AlignedString("t"), Pixels(55)}), "", Verdict::NotWritten,
         "texture header"},
        {"other class", 21, Pixels(13), "0_type_21", Verdict::Exact, ""},
        {"empty object of another class", 21, Bytes(), "0_type_21", Verdict::Exact, ""},
        {"negative type id without the text-box mark", -3, Concat({Pixels(16), U32(122), U32(0)}), "0_type_-3",
         Verdict::Exact, ""},
        {"negative type id shorter than the mark", -5, Pixels(19), "0_type_-5", Verdict::Exact, ""},
        {"text-box mark under a positive type id", 114, TextBoxData("hello"), "0_type_114", Verdict::Exact, ""},
        {"text box", -1, TextBoxData("hello"), "txt.txtbox", Verdict::Exact, ""},
        {"text box holding \"[3d\"", -1, TextBoxData("a[3db"), "txt.txtbox", Verdict::NotExact, "\"[3d\""},
        {"text box with non-zero padding", -1, TextBoxWithText(Concat({U32(1), Text("x"), Bytes{0, 9, 0}}), Bytes()),
         "txt.txtbox", Verdict::NotExact, "padding"},
        {"text box ending before its text", -1, Concat({U32(0), U32(7), U32(0), U32(11), U32(123), U32(1)}),
         "txt.txtbox", Verdict::NotWritten, "ends before its text"},
        {"text box whose text runs past its end", -1, TextBoxWithText(Concat({U32(9), Text("abcd")}), Bytes()),
         "txt.txtbox", Verdict::NotWritten, "runs past"},
    };
    return cases;
}

// The parameter is a row number, not the row itself, so a failing test is named by its number; the
// trace in the test adds the row's label.
class PlanTable : public ::testing::TestWithParam<size_t> {};

TEST_P(PlanTable, GivesFileAndVerdict) {
    const PlanCase& c = Cases()[GetParam()];
    SCOPED_TRACE(c.label);
    Bytes file = SerializedFileBuilder().AddObject(c.typeId, c.data).Build().bytes;
    std::vector<ObjectPlan> plans = PlansOf(file);
    // Stops here if the count is wrong, since the next line would index an empty vector.
    ASSERT_EQ(plans.size(), 1u);
    const ObjectPlan& plan = plans[0];
    // Built with its length, so that a NUL byte inside the name would show as a difference instead
    // of cutting the name short.
    EXPECT_EQ(std::string(plan.fileName.GetString(), plan.fileName.GetLength()), c.fileName);
    EXPECT_EQ(plan.verdict, c.verdict) << plan.note.GetString();
    EXPECT_NE(std::string(plan.note.GetString()).find(c.note), std::string::npos) << plan.note.GetString();
    // The content range counts from the start of the asset file, not of the object. It may end
    // exactly at the end of the file, as the last object's content can. Objects that are not
    // written have no content to check.
    if (c.verdict != Verdict::NotWritten) {
        ASSERT_LE(plan.contentOffset + plan.contentLength, file.size());
    }
}

// The end of the range is exclusive, so it covers rows 0 to size - 1, and a row added to the table
// becomes a test without a change here.
INSTANTIATE_TEST_SUITE_P(Objects, PlanTable, ::testing::Range<size_t>(0, Cases().size()));

// Text boxes share one file, so a text that holds the separator's "[3d" reads as an additional
// entry and shifts the boxes behind it. The verdict of a box therefore depends on the boxes before
// it, and the order of the objects here matters.
TEST(Planner, TextBoxesAfterOneHoldingTheSeparatorAreNotExact) {
    Bytes file = SerializedFileBuilder()
                     .AddObject(-1, TextBoxData("first"))
                     .AddObject(-1, TextBoxData("x[3dy"))
                     .AddObject(21, Bytes{1, 2, 3})
                     .AddObject(-1, TextBoxData("third"))
                     .AddObject(-1, Concat({U32(0), U32(7), U32(0), U32(11), U32(123), U32(1)}))
                     .Build()
                     .bytes;
    std::vector<ObjectPlan> plans = PlansOf(file);
    // This box comes before the one with the separator, so its entry keeps its place.
    EXPECT_EQ(plans[0].verdict, Verdict::Exact);
    EXPECT_EQ(plans[1].verdict, Verdict::NotExact);
    // An object of another class has a file of its own and is not affected by the shift, although
    // it lies between the text boxes.
    EXPECT_EQ(plans[2].verdict, Verdict::Exact);
    EXPECT_EQ(plans[3].verdict, Verdict::NotExact);
    // The text "third" has nothing wrong in itself, so the note has to point to the earlier box.
    EXPECT_NE(std::string(plans[3].note.GetString()).find("earlier text box"), std::string::npos);
    // A text box that takes no entry is not shifted.
    EXPECT_EQ(plans[4].verdict, Verdict::NotWritten);
}

// The number in a name is the position among all objects, not among those of the same class, and
// is not padded with zeros.
TEST(Planner, FileNamesCarryTheTablePosition) {
    SerializedFileBuilder builder;
    // Fills positions 0 to 11, so that the text asset added next is object 12 and the names reach
    // two digits.
    for (int i = 0; i < 12; ++i) builder.AddObject(21, Bytes{1});
    builder.AddObject(49, TextAssetData("common", "x"));
    std::vector<ObjectPlan> plans = PlansOf(builder.Build().bytes);
    EXPECT_EQ(std::string(plans[11].fileName.GetString()), "11_type_21");
    EXPECT_EQ(std::string(plans[12].fileName.GetString()), "12_common.xml");
}
}  // namespace
