// ostrak-fuzz-seeds DIR: writes the fuzzer's starting inputs, well-formed asset
// files with replacement files for every rule, made by the fixture builder.
#include "FuzzInput.h"
#include "LaterFormatFiles.h"
#include "WholeFile.h"

#include <cstdio>
#include <string>

namespace {

// The UTF-8 byte order mark, kept as a std::string so that a literal can be appended to it with +.
const std::string kBom = "\xEF\xBB\xBF";

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

FuzzInput EveryRule() {
    // Objects are numbered from 0 in the order they are added, and the replacement names below
    // rely on it: "5_type_21" is the sixth object, of class 21. Inserting an object shifts the
    // names of those behind it.
    BuiltFile built = SerializedFileBuilder()
                          .AddSimpleType(49, "TextAsset", 13)
                          .AddSimpleType(28, "Texture2D", 24)
                          .AddObject(49, TextAssetData("common", "ID;EN\r\nold\r\n", "path"))
                          .AddObject(28, TextureData("rgb", 2, 1, 3, Bytes{1, 2, 3, 4, 5, 6}))
                          .AddObject(28, TextureData("argb", 1, 1, 5, Bytes{1, 2, 3, 4}))
                          .AddObject(48, ShaderData("Diffuse", "Shader {}"))
                          .AddObject(128, FontData("Arial", Bytes(12, 0x80)))
                          .AddObject(21, Bytes(13, 0x21))
                          .AddObject(-3, TextBoxData("hello"))
                          .AddObject(-5, Bytes(24, 0x33))
                          .AddObject(-3, TextBoxData("world", {}))
                          .DataAlignment(16)
                          .Build();
    // The first texture goes from 2 x 1 to 1 x 3 pixels, 9 bytes at 3 a pixel. The second gets 7
    // bytes where 2 pixels of 4 bytes need 8. Object 7 is replaced by an empty file. The text box
    // file holds two pieces, each closed by "[3d" and eight digits, one for each of the two
    // objects of class -3.
    return {built.bytes,
            {{"#0.xml", Text(kBom + "ID;EN\r\nnew\r\n")},
             {"#1.dds", DdsFile(1, 3, Bytes{9, 8, 7, 6, 5, 4, 3, 2, 1})},
             {"#2.dds", DdsFile(2, 1, Bytes{1, 2, 3, 4, 5, 6, 7})},
             {"#3.code", Text(kBom + "Shader { Pass {} }")},
             {"#4.font", Bytes(9, 0x46)},
             {"5_type_21", Text("whole")},
             {"7_type_-5", Bytes()},
             {"txt.txtbox", Text(kBom + "one[3d12345678two[3d12345678")}}};
}

FuzzInput NothingToReplace() {
    BuiltFile built = SerializedFileBuilder()
                          .AddSimpleType(142, "AssetBundle", 5)
                          .AddObject(142, Bytes(356, 1))
                          .AddObject(49, TextAssetData("a", "b"))
                          .Build();
    // With no files, the in-memory target does not create the replacement folder either, so this
    // seed also covers a rebuild without one.
    return {built.bytes, {}};
}

FuzzInput EmptyTable() {
    // The table has a type but no object, and the text box file stops right after "[3d", without
    // the digits that follow it in EveryRule.
    return {SerializedFileBuilder().AddSimpleType(49, "TextAsset", 3).DataAlignment(8).Build().bytes,
            {{"txt.txtbox", Text("[3d")}}};
}

FuzzInput ShortObjects() {
    // 16 zero bytes and three words make 28 bytes: the object ends right after the word 40. Of the
    // others, the text asset gives its name a length of 7 but holds one letter, and the font and
    // the texture end after their names.
    Bytes marked(16, 0);
    AppendU32(marked, 123);
    AppendU32(marked, 0);
    AppendU32(marked, 40);
    BuiltFile built = SerializedFileBuilder()
                          .AddObject(49, Bytes{7, 0, 0, 0, 'a'})
                          .AddObject(128, AlignedString("f"))
                          .AddObject(28, AlignedString("t"))
                          .AddObject(-3, marked)
                          .DataAlignment(8)
                          .Build();
    return {built.bytes,
            {{"#1.font", Bytes(4, 1)}, {"#2.dds", DdsFile(1, 1, Bytes(4, 2))}, {"txt.txtbox", Text(kBom + "x[3d")}}};
}

// One file of each later format, each with a text asset's file and a whole
// object's; the byte orders and trees alternate.
std::vector<std::pair<std::string, FuzzInput>> LaterFormats() {
    std::vector<std::pair<std::string, FuzzInput>> seeds;
    // The cases of one engine come in fours: little-endian without and with
    // trees, then big-endian; each engine takes the next of the four.
    const std::vector<LaterFormatCase> cases = LaterFormatCases();
    // The bound keeps the pick inside a full group of four. The picks run 0, 5, 10, 15 and then
    // 16, where the cycle starts again.
    for (size_t i = 0; i + 4 <= cases.size(); i += 4) {
        const LaterFormatCase& c = cases[i + (i / 4) % 4];
        FuzzInput input{LaterFormatFile(c).Build().bytes,
                        {{"#0.xml", Text(kBom + "ID;EN\r\nnew\r\n")}, {"2_type_1", Text("whole")}}};
        seeds.emplace_back(LaterFormatCaseName(c), input);
    }
    return seeds;
}

bool Write(const std::string& folder, const std::string& name, const FuzzInput& input) {
    CStringA cause;
    // The encoding is the counterpart of DecodeFuzzInput, with which both targets read their
    // input; a change to one needs the other, or the seeds lose their meaning.
    return WriteWholeFile((folder + "/" + name).c_str(), EncodeFuzzInput(input), cause);
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: ostrak-fuzz-seeds DIR\n");
        return 2;
    }
    const std::string folder = argv[1];
    bool ok = Write(folder, "every-rule", EveryRule()) && Write(folder, "nothing-to-replace", NothingToReplace()) &&
              Write(folder, "empty-table", EmptyTable()) && Write(folder, "short-objects", ShortObjects());
    // Once a write has failed, ok stays false and && skips the remaining writes, though the loop
    // runs to its end.
    for (const auto& seed : LaterFormats()) ok = ok && Write(folder, seed.first, seed.second);
    if (!ok) std::fprintf(stderr, "ostrak-fuzz-seeds: cannot write into %s\n", folder.c_str());
    return ok ? 0 : 1;
}
