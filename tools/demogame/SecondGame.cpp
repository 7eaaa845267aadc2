/*
 * Produces a second example game: three serialized files for one engine version, a UnityFS bundle
 * and a plain text file. The file functions return finished bytes, and the writer at the end
 * stores them in turn until one fails. The font file differs from the others in that it depends on
 * a font installed on the host and can therefore fail while being built.
 */
#include "SecondGame.h"

#include "DemoObjects.h"
#include "FontBundle.h"
#include "FontFile.h"
#include "GameFileWriter.h"
#include "TypeTrees.h"
#include "UnityFsBundle.h"
#include "WholeFile.h"

#include <filesystem>

const char* const kSecondGameAssetFiles[4] = {"Ld30_Data/mainData", "Ld30_Data/sharedassets0.assets",
                                              "Ld30_Data/level1", "Ld30_Data/Fonts/dialogue.assetbundle"};

namespace {
Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes MainData() {
    SerializedFileBuilder builder;
    builder.EngineVersion("4.6.1f1");
    builder.AddObject(kClassGameObject, GameObjectData("Director", 2, 1));
    builder.AddObject(kClassTextAsset, TextAssetData("Dialogue", "ID;EN\r\nhello;Hello, traveller.\r\nbye;Farewell.\r\n"));
    builder.AddObject(kClassTextAsset, TextAssetData("Menu", "ID;EN\r\nstart;Start\r\nquit;Quit\r\n"));
    return builder.Build().bytes;
}

// The game's own font: Debian's Chinese font cut down to printable ASCII,
// as a game ships a Latin font that shows no Chinese.
const char kLatinFontSource[] = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

bool SharedAssets(Bytes& file, std::string& error) {
    std::set<uint32_t> ascii;
    AddPrintableAscii(ascii);
    Bytes source, latin;
    CStringA cause;
    // The subset runs only if the read succeeded, and both report through the same cause, so the
    // message carries the reason of whichever step failed. The output file is left unassigned in
    // that case.
    if (!ReadWholeFile(kLatinFontSource, source, cause) || !SubsetFont(source, ascii, latin, cause)) {
        error = std::string("the example game's font from ") + kLatinFontSource + ": " + cause.GetString();
        return false;
    }
    FontObject font;
    font.name = "PixelSans";
    font.laterLayout = true;
    // The object embeds the cut-down font, not the source collection, so it holds just the glyphs
    // kept for the ASCII set.
    font.fontData = latin;
    font.fontNames = {"PixelSans"};
    SerializedFileBuilder builder;
    builder.EngineVersion("4.6.1f1");
    builder.AddObject(kClassGameObject, GameObjectData("FontHolder", 2, 1));
    builder.AddObject(kClassFont, FontObjectData(font));
    file = builder.Build().bytes;
    return true;
}

Bytes Level1(bool update) {
    SerializedFileBuilder builder;
    builder.EngineVersion("4.6.1f1");
    DemoRandom random(0x4C455631u);
    builder.AddObject(kClassTexture2D, DemoTexture("TitleLogo", 16, 16, kFormatRGB24, false, random));
    builder.AddObject(kClassGameObject, GameObjectData("Signpost", 3, 1));
    // The extra object is appended last, so the texture and the signpost keep their table
    // positions in both versions. The random generator serves the texture alone, so its pixels do
    // not change with the update either.
    if (update) builder.AddObject(kClassGameObject, GameObjectData("Bridge", 4, 1));
    return builder.Build().bytes;
}
// The dialogue font's glyph table and atlas in a UnityFS bundle, with the
// atlas's pixels again in a resource stream after it, as later engines keep them.
Bytes DialogueBundle() {
    const std::string label = "Ld30Dialogue";
    const Bytes serialized = FontBundleSerializedFile(label);
    DemoRandom random(0x52455353u);
    // Both names come from the same label, so the resource stream is called like the serialized
    // file with .resS added. The flag is true for the serialized file and false for the stream,
    // whose 65536 bytes come from a fixed seed.
    return WriteUnityFsBundle({{FontBundleFileName(label), serialized, true},
                               {FontBundleFileName(label) + ".resS", random.Fill(65536), false}},
                              "5.3.4f1");
}
}  // namespace

bool WriteSecondGame(const std::string& folder, bool update, std::string& error) {
    std::filesystem::path root(folder);
    Bytes sharedAssets;
    // The font file is built before anything is written, so a missing host font leaves the folder
    // untouched. The credits file is written last and is not listed in kSecondGameAssetFiles.
    return SharedAssets(sharedAssets, error) && WriteGameFile(root / kSecondGameAssetFiles[0], MainData(), error) &&
           WriteGameFile(root / kSecondGameAssetFiles[1], sharedAssets, error) &&
           WriteGameFile(root / kSecondGameAssetFiles[2], Level1(update), error) &&
           WriteGameFile(root / kSecondGameAssetFiles[3], DialogueBundle(), error) &&
           WriteGameFile(root / "Ld30_Data/StreamingAssets/credits.txt", Text("Ludum Thirty\r\nA game of the engine.\r\n"),
                     error);
}
