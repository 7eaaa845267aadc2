/*
 * Makes a small game folder on disk with a marker file, a font bundle and a serialized asset file.
 * WriteGameFixture has ResourcesAssets build the asset file in memory as the options ask, shortens
 * it if it is to be broken, and then makes each folder before the files inside it. The first step
 * that fails ends the work and leaves its reason in error. The contents come from the options and
 * the constants below alone, so the same options ask for the same files.
 */
#include "GameFixture.h"

#include "SerializedFileBuilder.h"
#include "WholeFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <map>

namespace {
const int32_t kClassGameObject = 1;
const int32_t kClassTextAsset = 49;
const int kObjectCount = 400;
const int kObjectsAddedByTheUpdate = 12;
const size_t kLargeObjectPadding = 8192;
const size_t kBrokenLength = 40;  // inside the header's metadata: no object table to read
const size_t kLongRepackObjectSize = 512 * 1024;
const int kObjectLongerInTheDataUpdate = 10;

// Maps an object's place in the asset file to its table's name. The places are all below
// kObjectCount, so the tables exist in the updated game too, whose 12 extra objects follow at 400
// to 411.
const std::map<int, std::string>& ReplacedTables() {
    static const std::map<int, std::string> tables = {
        {372, "common"}, {382, "Texts"}, {391, "succes"}, {395, "Tutos"}};
    return tables;
}

// Fills in the ID and EN columns and leaves the other twelve empty; the first row of "common"
// starts with common_1;Original common text 1.
std::string OriginalTable(const std::string& name) {
    std::string text = "ID;EN;FR;GE;IT;SP;NL;PO;SW;RU;CN;JP;KR;PL\r\n";
    for (int row = 1; row <= 3; ++row)
        text += name + "_" + std::to_string(row) + ";Original " + name + " text " + std::to_string(row) +
                ";;;;;;;;;;;;\r\n";
    return text;
}

Bytes ResourcesAssets(int objectCount, size_t padding, bool longRepack, bool dataUpdate) {
    SerializedFileBuilder builder;
    builder.AddSimpleType(kClassGameObject, "GameObject", 3);
    builder.AddSimpleType(kClassTextAsset, "TextAsset", 4);
    // The tables are looked up first, then 7, 57, 107 and so on become notes, and the rest are
    // plain objects. Number 10 falls among the plain ones, so the longer object of a data update
    // is one that the patch does not replace.
    for (int i = 0; i < objectCount; ++i) {
        auto table = ReplacedTables().find(i);
        if (table != ReplacedTables().end())
            builder.AddObject(kClassTextAsset, TextAssetData(table->second, OriginalTable(table->second)));
        else if (i % 50 == 7)  // text assets the patch leaves alone
            builder.AddObject(kClassTextAsset, TextAssetData("notes" + std::to_string(i), "untouched notes\r\n"));
        else {
            Bytes data = AlignedString("object" + std::to_string(i));
            AppendU32(data, uint32_t(i));
            // The fill byte is the number cut to 8 bits: object 300 is filled with 44.
            data.resize(data.size() + padding, uint8_t(i));
            // Sets the whole size, whatever padding was added before. The 64 bytes of the data
            // update must come after it, or this would cut them off again.
            if (longRepack) data.resize(kLongRepackObjectSize);
            if (dataUpdate && i == kObjectLongerInTheDataUpdate) data.resize(data.size() + 64, 0x5A);
            builder.AddObject(kClassGameObject, data);
        }
    }
    return builder.Build().bytes;
}

Bytes OriginalFontBundle(bool update) {
    const std::string text = update ? "the updated game's font bundle\n" : "the game's own font bundle\n";
    Bytes bytes;
    // The two versions differ in length as well as in content: 64 times 27 bytes is 1728, and 64
    // times 31 is 1984.
    for (int i = 0; i < 64; ++i) bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes;
}

bool MakeFolder(const std::string& path, std::string& error) {
    // An existing folder counts as success, so a fixture can be written over an earlier one, as a
    // game update does. mkdir makes a single level, so the parent has to be there already.
    if (mkdir(path.c_str(), 0755) == 0 || errno == EEXIST) return true;
    error = "cannot create " + path + ": " + std::strerror(errno);
    return false;
}

bool WriteFile(const std::string& path, const Bytes& bytes, std::string& error) {
    CStringA cause;
    if (WriteWholeFile(path.c_str(), bytes, cause)) return true;
    error = "cannot write " + path + ": " + cause.GetString();
    return false;
}
}  // namespace

bool WriteGameFixture(const std::string& folder, const GameFixtureOptions& options, std::string& error) {
    Bytes assets = ResourcesAssets(kObjectCount + (options.update ? kObjectsAddedByTheUpdate : 0),
                                   options.largeAssets ? kLargeObjectPadding : 0, options.longRepack,
                                   options.dataUpdate);
    // Cut after the build, so what is left is the true beginning of a whole asset file.
    if (options.brokenAssets) assets.resize(kBrokenLength);
    const std::string marker = "Langs";
    return MakeFolder(folder, error) && MakeFolder(folder + "/External", error) &&
           MakeFolder(folder + "/Brinefall_Data", error) &&
           WriteFile(folder + "/External/Langs.enc", Bytes(marker.begin(), marker.end()), error) &&
           WriteFile(folder + "/External/Fonts.assetbundle", OriginalFontBundle(options.update), error) &&
           WriteFile(folder + "/Brinefall_Data/resources.assets", assets, error);
}
