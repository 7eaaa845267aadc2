/*
 * Builds a small asset file and a patch that fits it, and sets both out on disk for the patch
 * check. CheckFixtureFile and CleanPatch depend on each other: the order in which the first adds
 * objects gives the indices in the second's file names, and each replacement fits its object but
 * differs from what is stored. CheckScene writes an asset into a temporary folder, takes
 * replacement files through Write and checks whatever lies there at that moment. Snapshot and
 * FindingOf then let a test compare the disk or pick out one file's result.
 */
#include "CheckFixture.h"

#include "AssetPaths.h"
#include "DdsHeader.h"
#include "FileSystem.h"
#include "PatchCheck.h"
#include "SerializedFileBuilder.h"
#include "TestSupport.h"
#include "WholeFile.h"

#include <algorithm>
#include <cstdio>

namespace {
// CleanPatch spells 114 out in a file name, so a new kScriptClass must be carried there too.
const int32_t kFontClass = 128, kScriptClass = 114, kTextBoxType = -2;

// Nodes stand parent first, and each one's last number counts its direct children: string has one,
// Array has two.
std::vector<TypeNode> StringNodes(const std::string& name) {
    return {TypeNode{"string", name, -1, 0, 1, 0x4000, 1}, TypeNode{"Array", "Array", -1, 1, 1, 0x4000, 2},
            TypeNode{"int", "size", 4, 0, 1, 0, 0}, TypeNode{"char", "data", 1, 0, 1, 0, 0}};
}

// The name, nine ints (the 36 bytes the pack keeps), then an array of ints.
std::vector<TypeNode> FontTree() {
    // The 11 is m_Name, nine ints and m_Values; another field must raise it.
    std::vector<TypeNode> nodes = {TypeNode{"Font", "Base", -1, 0, 1, 0, 11}};
    for (const TypeNode& node : StringNodes("m_Name")) nodes.push_back(node);
    for (int i = 0; i < 9; ++i) nodes.push_back(TypeNode{"int", "m_Kept" + std::to_string(i), 4, 0, 1, 0, 0});
    nodes.push_back(TypeNode{"vector", "m_Values", -1, 0, 1, 0, 1});
    nodes.push_back(TypeNode{"Array", "Array", -1, 1, 1, 0, 2});
    nodes.push_back(TypeNode{"int", "size", 4, 0, 1, 0, 0});
    nodes.push_back(TypeNode{"int", "data", 4, 0, 1, 0, 0});
    return nodes;
}

std::vector<TypeNode> ScriptTree() {
    std::vector<TypeNode> nodes = {TypeNode{"Script", "Base", -1, 0, 1, 0, 2}, TypeNode{"int", "m_X", 4, 0, 1, 0, 0}};
    for (const TypeNode& node : StringNodes("m_Text")) nodes.push_back(node);
    return nodes;
}

Bytes Ints(std::initializer_list<uint32_t> values) {
    Bytes out;
    for (uint32_t v : values) AppendU32(out, v);
    return out;
}

// Bytes wrap at 256. Stored textures use seeds 1 and 2 and DdsOf uses 3, so a replacement never
// equals the stored pixels, which would bring a warning.
Bytes Pixels(size_t n, uint8_t seed) {
    Bytes out(n);
    for (size_t i = 0; i < n; ++i) out[i] = uint8_t(seed + i * 7);
    return out;
}

void ListInto(const std::string& folder, const std::string& shown, std::vector<std::pair<std::string, Bytes>>& files) {
    std::vector<CStringA> names;
    ListFolderFiles((folder + TEST_SEP).c_str(), names);
    for (const CStringA& name : names)
        files.emplace_back(shown + name.GetString(), ReadFileBytes(folder + TEST_SEP + name.GetString()));
}
}  // namespace

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

// The pixel size is not derived from the other arguments, so a test can ask for a mismatch, such
// as 40 bytes where 8x8 DXT1 takes 32.
Bytes DdsOf(int32_t textureFormat, uint32_t width, uint32_t height, uint32_t levels, size_t pixelBytes) {
    DdsPixelFormat format;
    DdsPixelFormatFor(textureFormat, format);
    Bytes out = BuildDdsHeader(format, width, height, levels);
    AppendBytes(out, Pixels(pixelBytes, 3));
    return out;
}

std::string At(uint32_t i, const std::string& rest, uint32_t inserted) { return std::to_string(i + inserted) + rest; }

Bytes CheckFixtureFile(uint32_t inserted) {
    SerializedFileBuilder file;
    file.AddType(kFontClass, FontTree()).AddType(kScriptClass, ScriptTree());
    for (uint32_t i = 0; i < inserted; ++i) file.AddObject(1, Ints({i, i}));
    file.AddObject(49, TextAssetData("common", "ID;EN\r\n1;hello\r\n"));
    file.AddObject(28, TextureData("tex_dxt1", 8, 8, 10, Pixels(32, 1)));
    // Three levels of RGB24: 48 + 12 + 3 = 63 bytes.
    file.AddObject(28, TextureData("tex_rgb", 4, 4, 3, Pixels(63, 2), true));
    file.AddObject(kFontClass, FontData("font", Ints({2, 7, 9})));
    Bytes script = Ints({5});
    AppendAlignedString(script, "abc");
    file.AddObject(kScriptClass, script);
    file.AddObject(kTextBoxType, TextBoxData("one"));
    file.AddObject(kTextBoxType, TextBoxData("two"));
    file.AddObject(48, ShaderData("Unlit", "Shader{}"));
    file.AddObject(49, TextAssetData("paths", "x", "Assets/paths.txt"));
    return file.Build().bytes;
}

PatchFiles CleanPatch(uint32_t n) {
    Bytes script = Ints({6});
    // Four characters need no padding, while the stored "abc" takes one byte.
    AppendAlignedString(script, "abcd");
    Bytes texts = {0xEF, 0xBB, 0xBF};
    AppendBytes(texts, Text("uno[3d:next]\r\ndos[3d:next]\r\n"));
    // Text boxes 5 and 6 share txt.txtbox, which has no index to shift. Object 8 gets no file,
    // since replacing it brings a warning.
    return {
        {At(0, "_common.xml", n), Text("ID;EN\r\n1;\xE4\xBD\xA0\xE5\xA5\xBD\r\n")},
        {At(1, "_tex_dxt1.dds", n), DdsOf(10, 8, 8, 1, 32)},
        {At(2, "_tex_rgb.dds", n), DdsOf(3, 4, 4, 3, 63)},
        {At(3, "_font.font", n), Ints({1, 3})},
        {At(4, "_type_114", n), script},
        {"txt.txtbox", texts},
        {At(7, "_Unlit.code", n), Text("Shader{new}")},
    };
}

CheckScene::CheckScene(const Bytes& asset) : m_temp("ostrak-check") {
    m_asset = m_temp.File("resources.assets");
    WriteFileBytes(m_asset, asset);
    m_folder = DeriveAssetPaths(m_asset.c_str()).unpakFolder.GetString();
    CreateFolder(m_folder.c_str());
}

void CheckScene::Write(const PatchFiles& files) const {
    for (const auto& file : files) WriteFileBytes(m_folder + file.first, file.second);
}

void CheckScene::Remove(const std::string& name) const { std::remove((m_folder + name).c_str()); }

CheckResult CheckScene::Check() const { return PatchCheck(m_asset.c_str(), m_folder.c_str()).Run(); }

std::vector<std::pair<std::string, Bytes>> CheckScene::Snapshot() const {
    std::vector<std::pair<std::string, Bytes>> files;
    ListInto(m_temp.Path(), "", files);
    // ListInto adds the separator itself, so the folder's own is cut off.
    ListInto(m_folder.substr(0, m_folder.size() - 1), "unpak/", files);
    std::sort(files.begin(), files.end());
    return files;
}

// The pointer leads into result, which must outlive it.
const CheckFinding* FindingOf(const CheckResult& result, const std::string& file) {
    for (const CheckFinding& finding : result.findings)
        if (finding.hasFile && file == finding.file.GetString()) return &finding;
    return nullptr;
}
