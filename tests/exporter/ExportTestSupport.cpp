/*
 * Runs the exporter and the repacker inside the test process and compares serialized files object
 * by object. A round trip reads the asset, exports it into the folder the repacker will look in,
 * packs in place and reads the same path back; the plans made from the original then say which
 * objects must return unchanged. Helpers that return values throw when a file cannot be parsed or
 * planned, since they cannot use gtest's fatal assertions. The rest builds test bytes, up to a
 * file with objects of many classes and verdicts.
 */
#include "ExportTestSupport.h"

#include "AssetPacker.h"
#include "AssetPaths.h"
#include "ExportProgram.h"
#include "Exporter.h"
#include "FolderSink.h"
#include "MemoryAssetFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;

bool FileExistsAt(const std::string& path) {
    // The overload with an error code does not throw, so a path that cannot be examined counts as
    // missing.
    std::error_code ignored;
    return fs::exists(path, ignored);
}

std::map<std::string, Bytes> FolderFiles(const fs::path& folder) {
    std::map<std::string, Bytes> files;
    if (!fs::exists(folder)) return files;
    for (const auto& item : fs::directory_iterator(folder)) {
        // Subfolders are skipped, not descended into, so the map shows one level only and its keys
        // are bare file names.
        if (!item.is_regular_file()) continue;
        files[item.path().filename().string()] = ReadFileBytes(item.path().string());
    }
    return files;
}

Bytes ObjectBytes(const Bytes& file, uint32_t index) {
    // The parser is given a writable pointer into this copy, which leaves the caller's bytes
    // untouched.
    Bytes copy(file);
    SerializedFile parsed{ImageView(copy.data(), copy.size())};
    if (!parsed.Parse() || index >= parsed.ObjectCount()) throw std::runtime_error("no such object");
    ObjectInfo info = parsed.ReadObjectInfo(index);
    // An object's start is counted from the data section, not from the file's beginning: with data
    // at 4096 and a start of 16, the object begins at 4112.
    size_t start = size_t(parsed.DataOffset()) + info.byteStart;
    // This must come before the slice below, whose iterators would otherwise run past the end of
    // the copy.
    if (!parsed.ObjectInFile(info)) throw std::runtime_error("object outside the file");
    return Bytes(copy.begin() + start, copy.begin() + start + info.byteSize);
}

std::vector<ObjectPlan> PlansOf(const Bytes& file) {
    std::vector<ObjectPlan> plans;
    Failure failure;
    MemoryAssetFile assetFile(file);
    if (PlanAssetFile(assetFile, plans, failure) != 0)
        throw std::runtime_error(std::string("cannot plan: ") + failure.Text().GetString());
    return plans;
}

int ExportBytes(const Bytes& file, const ExportOptions& options, ExportSink& sink, ExportReport& report) {
    MemoryAssetFile assetFile(file);
    return ExportAll(assetFile, options, sink, report);
}

int PackWithRepacker(const std::string& assetPath) {
    // The argument array needs writable characters, so each argument is a local string that
    // outlives the packer. The count of 3 leaves out the closing null.
    std::string program = "ostrak", mode = "-in", file = assetPath;
    char* argv[] = {&program[0], &mode[0], &file[0], nullptr};
    CAssetPacker packer(3, argv);
    return packer.ExitCode();
}

Bytes ExportAndPack(const std::string& assetPath, unsigned classes) {
    // Read before packing, because the repacker puts its result at this same path.
    Bytes original = ReadFileBytes(assetPath);
    // The folder comes from the same derivation of asset paths as the product code's, so the
    // exported files need no path passed to the repacker.
    FolderSink sink(DeriveAssetPaths(assetPath.c_str()).unpakFolder, false);
    fs::create_directories(sink.Folder().GetString());
    ExportOptions options;
    options.classes = classes;
    ExportReport report;
    EXPECT_EQ(ExportBytes(original, options, sink, report), 0) << report.error.Text().GetString();
    EXPECT_EQ(PackWithRepacker(assetPath), 0);
    return ReadFileBytes(assetPath);
}

// The check works both ways: an object marked not exact must differ, so a verdict that is too
// cautious fails as well. Objects that were not written must come back unchanged, as nothing
// replaced them. Equal object counts are required first, so that every index is valid in both
// files.
void ExpectObjectsBackWhereExact(const Bytes& original, const Bytes& rebuilt) {
    std::vector<ObjectPlan> plans = PlansOf(original);
    ASSERT_EQ(PlansOf(rebuilt).size(), plans.size());
    for (const ObjectPlan& plan : plans) {
        bool same = ObjectBytes(original, plan.index) == ObjectBytes(rebuilt, plan.index);
        EXPECT_EQ(same, plan.verdict != Verdict::NotExact)
            << "object " << plan.index << " (" << KindName(plan.kind) << "): " << plan.note.GetString();
    }
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

Bytes U32(uint32_t value) {
    Bytes out;
    AppendU32(out, value);
    return out;
}

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes CountingBytes(size_t n) {
    Bytes out(n);
    // Neighbouring bytes differ, so shifted or swapped data shows up. The values run 1, 8, 15 and
    // wrap at 256: index 37 gives 260, stored as 4.
    for (size_t i = 0; i < n; ++i) out[i] = uint8_t(i * 7 + 1);
    return out;
}

// The trailing numbers are object indexes, given by the order of the calls. New objects belong at
// the end, or the indexes of those after them shift.
SerializedFileBuilder EveryClassBuilder() {
    SerializedFileBuilder b;
    b.AddObject(49, TextAssetData("common", "ID;EN\r\n1;\xE4\xBD\xA0\xE5\xA5\xBD"));      // 0
    b.AddObject(28, TextureData("InGamePopup", 2, 2, 3, CountingBytes(12)));            // 1
    b.AddObject(48, ShaderData("Diffuse", "Shader \"Diffuse\" {}"));                     // 2
    b.AddObject(-1, TextBoxData("Hello"));                                               // 3
    b.AddObject(128, FontData("Arial", CountingBytes(40)));                              // 4
    b.AddObject(21, CountingBytes(13));                                                  // 5
    b.AddObject(-1, TextBoxData(""));                                                    // 6
    b.AddObject(28, TextureData("glow", 2, 1, 5, CountingBytes(8)));                     // 7
    b.AddObject(49, TextAssetData("paths", "x", "Assets/paths.txt"));                    // 8: not exact
    b.AddObject(49, TextAssetData("marked", "\xEF\xBB\xBFID;EN"));                      // 9
    b.AddObject(28, TextureData("dxt", 4, 4, 10, CountingBytes(8)));                     // 10
    // 84 bytes are 4 for each of 16 + 4 + 1 pixels: the 4x4 image followed by its 2x2 and 1x1
    // reductions.
    b.AddObject(28, TextureData("rgba", 4, 4, 4, CountingBytes(84), true));              // 11
    b.AddObject(-1, TextBoxData("World", Bytes{9, 9, 9, 9, 9, 9}));                      // 12
    b.AddObject(128, FontData("a/b", CountingBytes(8)));                                 // 13: not written
    b.AddObject(-3, CountingBytes(24));                                                  // 14
    // Four extra bytes follow a complete texture here and make it not exact, whereas the shader in
    // the next line keeps its extra fields.
    b.AddObject(28, Concat({TextureData("tail", 1, 1, 4, CountingBytes(4)), U32(7)}));   // 15: not exact
    b.AddObject(48, Concat({ShaderData("deps", "code"), U32(0), Bytes{1, 0, 0, 0}}));    // 16: fields after the path kept
    b.AddObject(28, TextureData("pvr", 4, 4, 30, CountingBytes(8)));                     // 17: not written
    b.AddObject(-1, TextBoxData("a[3db"));                                               // 18: not exact
    b.AddObject(-1, TextBoxData("after"));                                               // 19: not exact
    b.AddObject(49, Concat({TextAssetData("late", "x", "Assets/late.txt"), U32(0)}));   // 20: not exact
    return b;
}

int RunExporterProgram(std::vector<std::string> args) {
    // The program name goes in before any pointer is taken, because inserting moves the strings. A
    // call with {"--list", path} thus passes a count of 3.
    args.insert(args.begin(), "ostrak-export");
    std::vector<const char*> argv;
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    return RunExportProgram(static_cast<int>(argv.size()), argv.data());
}
