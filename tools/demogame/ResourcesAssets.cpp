/*
 * Fills a builder with kDemoObjectCount objects and, for ResourcesAssetsFile, turns it into the
 * file's bytes. Positions claimed by a text table hold that table as a text asset; the others
 * follow a repeating pattern of twelve. Path ids are the table index plus 1, and pattern objects
 * refer to each other by fixed distances between those ids. One generator runs through the whole
 * loop, so an object that draws more or less changes the random contents of later ones.
 */
#include "ResourcesAssets.h"

#include "DemoObjects.h"
#include "TextTables.h"
#include "TypeTrees.h"

#include <cstdio>

namespace {
const uint32_t kTextureSides[] = {32, 64, 128, 64, 256, 32};
const int32_t kTextureFormats[] = {kFormatRGB24, kFormatARGB32, kFormatDXT1, kFormatDXT5, kFormatAlpha8};

std::string Numbered(const char* stem, uint32_t n) {
    char name[64];
    // The number has at least two digits: 5 gives "Prop_05" and 123 gives "Prop_123".
    std::snprintf(name, sizeof name, "%s_%02u", stem, n);
    return name;
}

const TextTableInfo* TableAt(uint32_t index) {
    for (const TextTableInfo& table : TextTables())
        if (uint32_t(table.index) == index) return &table;
    return nullptr;
}

// The external reference every player file holds: the engine's built-in resources.
Bytes ExternalReferences() {
    Bytes out;
    AppendU32(out, 1);
    out.push_back(0);  // empty asset path
    // The first 14 bytes are zero and the last two come out as 0xFE and 0xFF.
    for (uint8_t i = 0; i < 16; ++i) out.push_back(uint8_t(i < 14 ? 0 : 0xF0 + i));  // GUID
    AppendU32(out, 0);
    const std::string path = "library/unity default resources";
    // The path goes out with a terminating zero and no length or padding, unlike the aligned
    // strings inside objects.
    out.insert(out.end(), path.begin(), path.end());
    out.push_back(0);
    return out;
}

std::string ShaderText(const std::string& name) {
    return "Shader \"Brinefall/" + name + "\" {\n"
           "  Properties { _MainTex (\"Base (RGB)\", 2D) = \"white\" {} }\n"
           "  SubShader { Pass { SetTexture [_MainTex] { combine texture } } }\n"
           "}\n";
}

std::string TextBoxText(uint32_t n) {
    static const char* const texts[] = {
        "Talk", "Take", "Open the door", "Read the note", "Light the lantern", "Climb the ladder",
        "You need a key to open this.", "The tide is too high to cross.",
    };
    return texts[n % (sizeof texts / sizeof texts[0])];
}

// One object of the repeating pattern; index is the table position, k the
// position within the pattern, cycle the pattern's number.
FixtureObject PatternObject(uint32_t index, uint32_t k, uint32_t cycle, DemoRandom& random) {
    int32_t pathId = int32_t(index + 1);
    uint32_t self = uint32_t(pathId);
    // The case numbers double as distances between path ids: the Transform at 1 points back to its
    // GameObject with self - 1, the material at 4 to the texture at 3, and the script at 5 to the
    // GameObject at 0 with self - 5. Moving a case means adjusting these offsets.
    switch (k) {
    case 0:
    case 7:
        return {pathId, kClassGameObject, kClassGameObject, GameObjectData(Numbered("Prop", index), self + 1, 2)};
    case 1:
    case 8:
        return {pathId, kClassTransform, kClassTransform, TransformData(self - 1, 0, random)};
    case 2:
        return {pathId, kTextBoxTypeId, kClassMonoBehaviour, TextBoxData(TextBoxText(cycle))};
    case 3: {
        // Six sides against five formats repeat as a pair only after 30 cycles. Cycle 1 gives a
        // 64x64 ARGB32 texture without mip levels, since 1 % 3 is 1.
        uint32_t side = kTextureSides[cycle % 6];
        int32_t format = kTextureFormats[cycle % 5];
        bool mipMap = cycle % 3 != 1;
        return {pathId, kClassTexture2D, kClassTexture2D,
                DemoTexture(Numbered("tex_prop", cycle), side, side, format, mipMap, random)};
    }
    case 4:
        return {pathId, kClassMaterial, kClassMaterial, MaterialData(Numbered("mat_prop", cycle), 1, self - 1)};
    case 5: {
        Bytes fields;
        AppendU32(fields, random.Below(100));
        AppendU32(fields, random.Below(100));
        return {pathId, kPlainScriptTypeId, kClassMonoBehaviour,
                MonoBehaviourData(Numbered("Spawner", cycle), self - 5, fields)};
    }
    case 6:
        // The length, 512 to 3511 bytes, is itself a draw, made before those for the samples.
        return {pathId, kClassAudioClip, kClassAudioClip,
                AudioClipData(Numbered("sfx", cycle), 512 + random.Below(3000), random)};
    case 9:
        return {pathId, kClassTextAsset, kClassTextAsset,
                TextAssetData(Numbered("config", cycle), "volume=0.8\r\nspeed=" + std::to_string(cycle) + "\r\n")};
    case 10:
        if (cycle % 3 == 0)
            return {pathId, kClassShader, kClassShader,
                    ShaderData(Numbered("Unlit", cycle), ShaderText(Numbered("Unlit", cycle)))};
        // The shift by 2 gives the icon a different format from the prop texture of the same
        // cycle.
        return {pathId, kClassTexture2D, kClassTexture2D,
                DemoTexture(Numbered("icon", cycle), 32, 32, kTextureFormats[(cycle + 2) % 5], cycle % 2 == 0, random)};
    default:
        // Cycles 0, 4, 8 and so on hold a font, whose data grows with the cycle: 96 bytes in cycle
        // 0, 112 in cycle 4.
        if (cycle % 4 == 0)
            return {pathId, kClassFont, kClassFont, FontData(Numbered("Font", cycle), random.Fill(96 + 4 * cycle))};
        // The + 3 picks a different text from the box at position 2 of this cycle.
        return {pathId, kTextBoxTypeId, kClassMonoBehaviour, TextBoxData(TextBoxText(cycle + 3))};
    }
}
}  // namespace

SerializedFileBuilder ResourcesAssetsBuilder() {
    SerializedFileBuilder builder;
    builder.EngineVersion("3.5.0f5").Platform(5).RemainingMetadata(ExternalReferences());
    DemoRandom random(20120214);
    const uint32_t kPattern = 12;
    for (uint32_t index = 0; index < kDemoObjectCount; ++index) {
        // A text table replaces the pattern object at its position and does not shift the rest:
        // position and cycle come from index alone, so index 25 is position 1 of cycle 2 wherever
        // the tables lie. The replaced object makes no random draws.
        if (const TextTableInfo* table = TableAt(index)) {
            builder.AddObject(FixtureObject{int32_t(index + 1), kClassTextAsset, kClassTextAsset,
                                            TextAssetData(table->name, TextTable(*table))});
            continue;
        }
        builder.AddObject(PatternObject(index, index % kPattern, index / kPattern, random));
    }
    return builder;
}

Bytes ResourcesAssetsFile() { return ResourcesAssetsBuilder().Build().bytes; }
