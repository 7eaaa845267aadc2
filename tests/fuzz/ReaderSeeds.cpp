// ostrak-fuzz-reader-seeds DIR: writes the starting inputs of the readers'
// fuzz targets, in DIR/po, DIR/description and DIR/strings: PO files as the
// export writes them and as editors leave them, the refusals the tests show,
// patch descriptions, and asset files whose objects hold strings found by
// type trees (the engine's strings, crafted ones, a localisation table whose
// registry holds an object) or by the scan.
#include "LocalizationTables.h"
#include "PoFile.h"
#include "SerializedFileBuilder.h"
#include "WholeFile.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {
using Seeds = std::vector<std::pair<std::string, std::string>>;

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// The parts are joined in the order given with nothing put between them, so padding has to be
// passed as a part of its own, as WithTrees does with the two bytes 0x55, 0x66.
Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) AppendBytes(out, part);
    return out;
}

Bytes U32(uint32_t value) {
    Bytes out;
    AppendU32(out, value);
    return out;
}

std::string ExportedPo() {
    // Each text asks something else of the writer's escaping: line ends inside and at the end, a
    // tab and a CR, control bytes, multi-byte UTF-8, quotes with a backslash. The first needs no
    // escape at all.
    const char* texts[] = {"plain", "two\nlines", "ends with a line end\n", "tab\there, CR\r\nLF",
                           "bell \a, escape \x1b, DEL \x7f", "\xE6\x96\xB0\xE6\xB8\xB8\xE6\x88\x8F", "\"quoted\" \\"};
    std::string po = PoHeader("level0.assets");
    int index = 0;
    for (const char* text : texts) {
        PoEntry entry;
        entry.comments = {"TextMesh \"Sign\"", "found by the scan, not by a type tree: check that it is a text before translating it"};
        // The context takes the index before the increment, the lines below read it after. The
        // first text thus gets the context "3:0:+8" and the number 1. Odd numbers are translated,
        // as "[plain]", even ones stay empty, and 3 and 6 are fuzzy, which gives one fuzzy entry
        // with a translation and one without.
        entry.context = "3:" + std::to_string(index++) + ":+8";
        entry.id = text;
        entry.translation = index % 2 ? std::string("[") + text + "]" : "";
        entry.fuzzy = index % 3 == 0;
        po += FormatPoEntry(entry);
    }
    return po;
}

Seeds PoSeeds() {
    // editors.po mixes CRLF and LF in one file and spells a letter as both hex and octal:
    // x\x41\101 stands for xAA. The later files hold one special case each; in hex-escape.po,
    // \x100 and \777 are 256 and 511, more than a byte can hold.
    return {
        {"exported.po", ExportedPo()},
        {"editors.po",
         "\xEF\xBB\xBF# translator's comment\r\n"
         "msgid \"\"\r\nmsgstr \"Content-Type: text/plain; charset=utf-8\\n\"\r\n\r\n"
         "#. TextMesh\n#: somewhere:1\n#, fuzzy, c-format\n#| msgid \"old\"\nmsgctxt \"1:2:+0\"\nmsgid \"new\"\nmsgstr \"neu\"\n\n"
         "msgctxt \"1:2:+8\"\nmsgid \"\"\n\"a\"\n\"b\"\nmsgstr \"x\\x41\\101\"\n"
         "#~ msgctxt \"1:2:+16\"\n#~ msgid \"gone\"\n#~ msgstr \"weg\"\n"
         "msgctxt \"1:2:+24\"\nmsgid \"kept\"\nmsgstr \"\"\n"},
        {"charset-in-name.po", PoHeader("charset=GBK.assets") + "msgctxt \"0:1:m_Name\"\nmsgid \"a\"\nmsgstr \"b\"\n"},
        {"second-msgstr.po", "msgid \"a\"\nmsgstr \"x\"\nmsgstr \"y\"\n"},
        {"comment-inside.po", "msgid \"a\"\n#. note\nmsgstr \"\"\n"},
        {"hex-escape.po", "msgid \"a\"\nmsgstr \"\\x100\\777\"\n"},
        {"plural.po", "msgid \"a\"\nmsgid_plural \"as\"\nmsgstr[0] \"x\"\n"},
    };
}

Seeds DescriptionSeeds() {
    // In long-path.ini the asset path is 2 + 250 = 252 bytes. With "_unpak/" behind it that makes
    // 259, the longest path a description may lead to, so one more letter would turn this seed
    // into a refusal.
    return {
        {"example.ini",
         "\xEF\xBB\xBF; the description of a patch\r\n[patch]\r\n"
         "title = Ludum Thirty          ; the game's display title\r\nversion = 1.2\r\n"
         "marker = WindowsPlayer_Data\\mainData    # proves the game folder\r\n"
         "web_page = https://example.org/patch#top\r\n"
         "caption = \xE6\x9F\x90\xE6\x9F\x90\xE6\xB1\x89\xE5\x8C\x96\xE7\xBB\x84\r\ncredits = a\\nb\r\n\r\n"
         "[rebuild]\r\nWindowsPlayer_Data/mainData\r\n  WindowsPlayer_Data\\sharedassets0.assets  ; fonts\r\n"},
        {"comment-signs.ini", "[patch]\ntitle =#1 Fan Translation\nversion =;2\nmarker = D/m\n[rebuild]\nD/a.assets\n"},
        {"long-path.ini", "[patch]\ntitle = T\nversion = 1\nmarker = D/m\n[rebuild]\nD/" + std::string(250, 'a') + "\n"},
    };
}

TypeNode Node(const char* type, const char* name, int32_t size, uint32_t children, int32_t flags = 0, int32_t isArray = 0) {
    // The argument order differs from the field order: children comes before flags here but last
    // in TypeNode. It counts direct children. Nodes are listed depth first, each followed by its
    // whole subtree, so adding a field to a tree also means raising its parent's count.
    return TypeNode{type, name, size, isArray, 1, flags, children};
}

void AddString(std::vector<TypeNode>& nodes, const char* name, const char* element = "char", int32_t size = 1) {
    // A string is a node with one Array child, which in turn has two: the count and the element
    // type. The size -1 marks nodes whose length depends on the data.
    nodes.push_back(Node("string", name, -1, 1, 0x4000));
    nodes.push_back(Node("Array", "Array", -1, 2, 0, 1));
    nodes.push_back(Node("int", "size", 4, 0));
    nodes.push_back(Node(element, "data", size, 0));
}

// A named object with a text and an array of labelled items, each with a weight.
std::vector<TypeNode> ItemsTree() {
    std::vector<TypeNode> nodes{Node("Thing", "Base", -1, 4)};
    AddString(nodes, "m_Name");
    AddString(nodes, "m_Text");
    // Data after a field flagged 0x4000 is padded to four bytes: Items writes this one-byte flag
    // as 1, 0, 0, 0.
    nodes.push_back(Node("UInt8", "m_Flag", 1, 0, 0x4000));
    nodes.push_back(Node("vector", "m_Items", -1, 1));
    nodes.push_back(Node("Array", "Array", -1, 2, 0, 1));
    nodes.push_back(Node("int", "size", 4, 0));
    nodes.push_back(Node("Item", "data", -1, 3));
    AddString(nodes, "label");
    nodes.push_back(Node("float", "weight", 4, 0));
    nodes.push_back(Node("vector", "m_Empty", -1, 1));
    nodes.push_back(Node("Array", "Array", -1, 2, 0, 1));
    nodes.push_back(Node("int", "size", 4, 0));
    // The element has size 0 and so has its one child, so an array of these can count elements
    // without taking a byte for them.
    nodes.push_back(Node("Nothing", "data", 0, 1));
    nodes.push_back(Node("Empty", "e", 0, 0));
    return nodes;
}

Bytes Items(const std::vector<std::string>& labels) {
    // The bytes must follow ItemsTree field by field, since nothing in them names a field: m_Name,
    // m_Text, the padded flag, then the item count. A field changed in one place has to change in
    // the other.
    Bytes out = Concat({AlignedString("Menu"), AlignedString("Start game"), Bytes{1, 0, 0, 0}, U32(uint32_t(labels.size()))});
    // The first item's m_Empty counts two elements that read no bytes; a count
    // may not pass the bytes left, so the others count none.
    for (size_t i = 0; i < labels.size(); ++i)
        AppendBytes(out, Concat({AlignedString(labels[i]), U32(0x3F800000), U32(i == 0 ? 2 : 0)}));
    return out;
}

// "strings" over elements that are not one-byte characters, and a stored padding that is not zero.
std::vector<TypeNode> OddStringsTree() {
    std::vector<TypeNode> nodes{Node("Odd", "Base", -1, 3)};
    // With elements of size 0, the count of 1000 that WithTrees stores is followed directly by the
    // count of m_Wide, whose two elements take two bytes each.
    AddString(nodes, "m_Zero", "char", 0);
    AddString(nodes, "m_Wide", "UInt16", 2);
    AddString(nodes, "m_Text");
    return nodes;
}

Bytes WithTrees() {
    // The type number ties an object to its tree: the objects of 21 are read by ItemsTree, those
    // of 22 by OddStringsTree.
    return SerializedFileBuilder()
        .AddType(21, ItemsTree())
        .AddType(22, OddStringsTree())
        .AddObject(21, Items({"One", "", "Volume \"max\""}))
        .AddObject(22, Concat({U32(1000), U32(2), Bytes{'a', 0, 'b', 0}, U32(2), Text("ab"), Bytes{0x55, 0x66}}))
        .DataAlignment(8)
        .Build()
        .bytes;
}

Bytes Scanned() {
    // The length 111 is also the code of 'o' (0x6F), so the low byte of the stored length looks
    // like one more letter of the text.
    const std::string longText(111, 'o');
    // No type is given a tree here, which leaves these strings to the scan. Two of them are not
    // valid UTF-8 despite a fitting length: C0 AF is an overlong form and ED A0 80 a surrogate.
    return SerializedFileBuilder()
        .AddObject(102, Concat({U32(0), U32(1), AlignedString("Press start"), U32(0x3F800000)}))
        .AddObject(21, Concat({U32(1), AlignedString(longText), U32(2), Bytes{0xC0, 0xAF, 0, 0}}))
        .AddObject(-2, Concat({U32(0), U32(1), U32(1), U32(0), U32(2), AlignedString("Label"), AlignedString("a"),
                               U32(3), Text("\xED\xA0\x80"), Bytes{0}, AlignedString("Two lines\nof text")}))
        .DataAlignment(8)
        .Build()
        .bytes;
}

// A string table and its shared data in one file, their registries' objects
// laid out by the file's reference types.
Bytes Tables() {
    LocalizationFileSpec spec;
    // Texts and keys are joined by their ids: 100 pairs "Retour" with "menu.back", 101 pairs
    // "Audio" with "menu.audio".
    spec.texts = {{100, "Retour"}, {101, "Audio"}};
    spec.keys = {{100, "menu.back"}, {101, "menu.audio"}};
    spec.comment = "Menu texts";
    return LocalizationFile(spec);
}

Seeds StringsSeeds() {
    const Bytes trees = WithTrees(), scanned = Scanned(), tables = Tables();
    // The strings are built from iterators because asset bytes hold zeros, at which a string made
    // from a plain char pointer would end.
    return {{"trees.assets", std::string(trees.begin(), trees.end())},
            {"scanned.assets", std::string(scanned.begin(), scanned.end())},
            {"tables.assets", std::string(tables.begin(), tables.end())}};
}

bool WriteSeeds(const std::string& folder, const Seeds& seeds) {
    std::filesystem::create_directories(folder);
    for (const auto& seed : seeds) {
        CStringA cause;
        // The first file that cannot be written ends the run; those written before it stay.
        if (!WriteWholeFile((folder + "/" + seed.first).c_str(), Text(seed.second), cause)) return false;
    }
    return true;
}
}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: ostrak-fuzz-reader-seeds DIR\n");
        return 2;
    }
    const std::string folder = argv[1];
    // The && chain stops at the first folder that fails, so the later ones are then not even
    // created. The exit code is 2 for wrong usage and 1 for a failed write.
    bool ok = WriteSeeds(folder + "/po", PoSeeds()) && WriteSeeds(folder + "/description", DescriptionSeeds()) &&
              WriteSeeds(folder + "/strings", StringsSeeds());
    if (!ok) std::fprintf(stderr, "ostrak-fuzz-reader-seeds: cannot write into %s\n", folder.c_str());
    return ok ? 0 : 1;
}
