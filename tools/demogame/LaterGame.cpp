/*
 * Builds four small format 22 asset files in memory and writes them below a folder. Each file
 * function starts from the same builder settings, appends hand-encoded objects and returns the
 * built bytes. The files are linked by number: objects refer to each other by path id, and the
 * level's scripts are found in globalgamemanagers through an external reference, so ids must be
 * changed together on both sides.
 */
#include "LaterGame.h"

#include "GameFileWriter.h"
#include "SerializedFileBuilder.h"
#include "WholeFile.h"

#include <filesystem>

const char* const kLaterGameAssetFiles[4] = {"Nightfall_Data/globalgamemanagers", "Nightfall_Data/level0",
                                             "Nightfall_Data/sharedassets0.assets", "Nightfall_Data/resources.assets"};

namespace {
const char kEngine[] = "2021.3.13f1";
const int32_t kGameObject = 1, kMaterial = 21, kTextAsset = 49, kMonoScript = 115, kFont = 128;

SerializedFileBuilder LaterFile() {
    SerializedFileBuilder builder;
    builder.FormatVersion(22).EngineVersion(kEngine).Platform(19).TypeTrees(false);
    return builder;
}

// A reference of the later engines: int32 file id, int64 path id.
void AppendReference(Bytes& out, int32_t fileId, int64_t pathId) {
    // The low half of the path id goes first: file 1, path 2 becomes the words 1, 2, 0. Converting
    // to unsigned before the shift keeps the bits of a negative id intact.
    AppendU32(out, uint32_t(fileId));
    AppendU32(out, uint32_t(uint64_t(pathId)));
    AppendU32(out, uint32_t(uint64_t(pathId) >> 32));
}

// MonoScript: name, execution order, a 16-byte properties hash, class name,
// namespace, assembly name.
Bytes MonoScript(const std::string& className) {
    Bytes out;
    AppendAlignedString(out, className);
    AppendU32(out, 0);
    // The hash is a constant filler of 16 bytes, the same for every script.
    out.resize(out.size() + 16, 0x5C);
    AppendAlignedString(out, className);
    AppendAlignedString(out, "Nightfall");
    AppendAlignedString(out, "Assembly-CSharp.dll");
    return out;
}

// GameObject of 5.5 on: its components as references alone, layer, name, tag, active.
Bytes GameObject(const std::string& name, int64_t component) {
    Bytes out;
    // The component count comes first, and one reference follows it. File id 0 in that reference
    // means the file that holds the object itself.
    AppendU32(out, 1);
    AppendReference(out, 0, component);
    AppendU32(out, 0);
    AppendAlignedString(out, name);
    // Two bytes of tag, the active flag and a closing zero byte together fill one four-byte word.
    out.push_back(0);
    out.push_back(0);
    out.push_back(1);
    out.push_back(0);
    return out;
}

// MonoBehaviour: game object, enabled, script (in globalgamemanagers, file 1), name, a text.
Bytes ScriptObject(int64_t gameObject, int64_t script, const std::string& name, const std::string& text) {
    Bytes out;
    AppendReference(out, 0, gameObject);
    AppendU32(out, 1);
    AppendReference(out, 1, script);
    AppendAlignedString(out, name);
    AppendAlignedString(out, text);
    AppendU32(out, 3);  // a speaker number
    return out;
}

Bytes GlobalGameManagers() {
    SerializedFileBuilder builder = LaterFile();
    builder.AddObject(FixtureObject{1, kMonoScript, kMonoScript, MonoScript("Greeting")});
    builder.AddObject(FixtureObject{2, kMonoScript, kMonoScript, MonoScript("SignText")});
    return builder.Build().bytes;
}

Bytes Level0() {
    SerializedFileBuilder builder = LaterFile();
    // The links run both ways: game object 1 names component 3, and script object 3 names game
    // object 1; 2 and 4 pair up likewise.
    builder.AddObject(FixtureObject{1, kGameObject, kGameObject, GameObject("Innkeeper", 3)});
    builder.AddObject(FixtureObject{2, kGameObject, kGameObject, GameObject("Signpost", 4)});
    builder.AddObject(FixtureObject{3, -1, 114, ScriptObject(1, 1, "Greeting", "Welcome to Nightfall, stranger.")});
    builder.AddObject(FixtureObject{4, -2, 114, ScriptObject(2, 2, "SignText", "North: the old mill")});
    // The script types are added in the order of the type ids -1 and -2, and name path ids 1 and 2
    // of file 1. That file is the single external added here, so another external placed before it
    // would break the references.
    builder.AddScriptType(1, 1).AddScriptType(1, 2).AddExternal("globalgamemanagers");
    return builder.Build().bytes;
}

Bytes SharedAssets() {
    SerializedFileBuilder builder = LaterFile();
    Bytes material = AlignedString("Lantern");
    for (uint32_t i = 0; i < 12; ++i) AppendU32(material, 0x3F800000u);
    builder.AddObject(FixtureObject{1, kMaterial, kMaterial, material});
    builder.AddObject(FixtureObject{2, kGameObject, kGameObject, GameObject("Lantern", 1)});
    return builder.Build().bytes;
}

// The credits in the later text asset's layout (no path name), and a font
// that a patch replaces whole.
Bytes ResourcesAssets() {
    SerializedFileBuilder builder = LaterFile();
    Bytes credits = AlignedString("Credits");
    AppendAlignedString(credits, "Nightfall\r\nMade by a small team.\r\n");
    Bytes font = AlignedString("Serif");
    // The font's body is 24 consecutive numbers, so every word differs from its neighbours; it is
    // not a usable font.
    for (uint32_t i = 0; i < 24; ++i) AppendU32(font, 0x01000000u + i);
    builder.AddObject(FixtureObject{1, kTextAsset, kTextAsset, credits});
    builder.AddObject(FixtureObject{2, kFont, kFont, font});
    return builder.Build().bytes;
}
}  // namespace

bool WriteLaterGame(const std::string& folder, std::string& error) {
    std::filesystem::path root(folder);
    // Each path is paired with its builder by index, so the array's order matters. The first
    // failed write ends the chain, and later files are neither built nor written.
    return WriteGameFile(root / kLaterGameAssetFiles[0], GlobalGameManagers(), error) &&
           WriteGameFile(root / kLaterGameAssetFiles[1], Level0(), error) &&
           WriteGameFile(root / kLaterGameAssetFiles[2], SharedAssets(), error) &&
           WriteGameFile(root / kLaterGameAssetFiles[3], ResourcesAssets(), error);
}
