#include "FontsProgram.h"

#include "AssetPaths.h"
#include "DerivedFiles.h"
#include "FileReadAt.h"
#include "FileSystem.h"
#include "FontFile.h"
#include "FontLayout.h"
#include "FontReplacement.h"
#include "ObjectFields.h"
#include "PoFile.h"
#include "WholeFile.h"

#include <cstdio>
#include <set>

namespace {
int Fail(const Failure& failure) {
    std::fprintf(stderr, "ostrak-export: %s\n", failure.Text().GetString());
    return 1;
}

struct FontRun {
    const ExportCommand& command;
    DerivedSource& source;
    FolderSink& sink;
    const FontLayout* layout;  // null: layoutCause says why
    CStringA layoutCause;
    std::set<uint32_t> translated;  // the characters of the translations, with printable ASCII
    unsigned written = 0;
    unsigned refused = 0;
};

void Refuse(FontRun& run, const CStringA& fontPath, const CStringA& cause) {
    std::fprintf(stderr, "ostrak-export: %s: refused: %s\n", fontPath.GetString(), cause.GetString());
    ++run.refused;
}

// The characters of every translated entry of the PO files.
bool ReadTranslatedCharacters(const std::vector<CStringA>& poFiles, std::set<uint32_t>& characters, Failure& failure) {
    for (const CStringA& path : poFiles) {
        Bytes bytes;
        CStringA cause;
        std::vector<PoEntry> entries;
        if (!ReadWholeFile(path, bytes, cause) || !ParsePo(std::string(bytes.begin(), bytes.end()), entries, cause)) {
            failure = Failure(FileRole::PoFile, cause).At(path);
            return false;
        }
        for (const PoEntry& entry : entries)
            if (!entry.fuzzy && !entry.id.empty()) AddCharactersOf(entry.translation, characters);
    }
    AddPrintableAscii(characters);
    return true;
}

// The font file beside the .font name: .ttf, else .otf; empty when neither.
CStringA FontFileFor(const FolderSink& sink, const ObjectPlan& plan) {
    const CStringA stem = sink.Folder() + plan.fileName.Left(plan.fileName.GetLength() - 5);
    for (const char* ending : {".ttf", ".otf", ".ttc"})
        if (FileExists(stem + ending)) return stem + ending;
    return CStringA();
}

// The font as it goes into the object: whole, or cut down to the
// translations' characters and those the stored font covered.
bool FontToStore(FontRun& run, const ImageView& object, const FontFields& fields, const CStringA& fontPath,
                 Bytes& font) {
    CStringA cause;
    if (!IsFontFile(font, cause)) {
        Refuse(run, fontPath, cause);
        return false;
    }
    if (run.command.subsetPoFiles.empty()) return true;
    std::set<uint32_t> characters = run.translated;
    const Bytes stored(object.At(fields.At(FontField::FontData) + 4),
                       object.At(fields.At(FontField::FontData) + 4) + fields.fontDataLength);
    const std::set<uint32_t> covered = FontCharacters(stored);
    characters.insert(covered.begin(), covered.end());
    Bytes subset;
    if (!SubsetFont(font, characters, subset, cause)) {
        Refuse(run, fontPath, cause);
        return false;
    }
    std::printf("%s: %u glyphs in %u bytes cut down to %u glyphs in %u bytes for %u characters\n",
                fontPath.GetString(), GlyphCount(font), static_cast<unsigned>(font.size()), GlyphCount(subset),
                static_cast<unsigned>(subset.size()), static_cast<unsigned>(characters.size()));
    font.swap(subset);
    return true;
}

// One Font object's font file, where the folder holds one. False only when
// the asset file or the folder failed.
bool ApplyOne(FontRun& run, const ObjectPlan& plan, Failure& failure) {
    const CStringA fontPath = FontFileFor(run.sink, plan);
    if (fontPath.IsEmpty()) return true;
    if (!run.layout) {
        Refuse(run, fontPath, run.layoutCause);
        return true;
    }
    Bytes stored(plan.info.byteSize);
    CStringA cause;
    if (!stored.empty() &&
        !ReadFileAt(run.source.File(), run.source.Serialized().ObjectOffset(plan.info), plan.info.byteSize,
                    stored.data(), cause)) {
        failure = Failure(FileRole::AssetFile, cause);
        return false;
    }
    const ImageView object(stored.data(), stored.size());
    FontFields fields;
    NameField name;
    if (!ReadFontFields(object, *run.layout, fields, cause) || !ReadNameField(object, name)) {
        Refuse(run, fontPath, cause);
        return true;
    }
    if (fields.fontDataLength == 0) {
        Refuse(run, fontPath, "the Font object carries no font data: its glyphs are baked into a texture");
        return true;
    }
    Bytes font;
    if (!ReadWholeFile(fontPath, font, cause)) {
        Refuse(run, fontPath, cause);
        return true;
    }
    if (!FontToStore(run, object, fields, fontPath, font)) return true;
    Bytes dotFont;
    if (!DotFontFile(object, WithFontData(object, fields, font), name.size, dotFont)) {
        Refuse(run, fontPath, "the repacker's .font file keeps the object's first bytes, which this change would alter");
        return true;
    }
    if (KeepsNewerFile(run.sink.Folder() + plan.fileName, fontPath, run.command.overwrite)) return true;
    FileContent content(dotFont);
    if (run.sink.WriteFile(plan.fileName, content, failure) != ExportSink::Written) return false;
    ++run.written;
    return true;
}

CStringA EngineVersion(const SerializedFile& file) {
    CStringA version;
    file.ReadNulString(kHeaderSize, version);
    return version;
}
}  // namespace

int RunFontsApply(const ExportCommand& command) {
    DerivedSource source;
    Failure failure;
    if (!source.Open(command.assetFile, failure)) return Fail(failure);
    const CStringA folder = DeriveAssetPaths(command.assetFile).unpakFolder;
    if (!FolderExists(folder))
        return Fail(Failure(FileRole::ReplacementFolder, "there is no such folder to take font files from").At(folder));
    FolderSink sink(folder, true);
    sink.Guard(command.assetFile);
    sink.Guard(BackupPathOf(command.assetFile));
    FontRun run{command, source, sink, nullptr, CStringA(), {}, 0, 0};
    run.layout = FontLayoutFor(EngineVersion(source.Serialized()), run.layoutCause);
    if (!command.subsetPoFiles.empty() && !ReadTranslatedCharacters(command.subsetPoFiles, run.translated, failure))
        return Fail(failure);
    for (const ObjectPlan& plan : source.Plans()) {
        if (plan.kind != ObjectKind::Font || plan.fileName.IsEmpty()) continue;
        if (!ApplyOne(run, plan, failure)) return Fail(source.Named(failure));
    }
    std::printf("wrote %u file(s) to %s\n", run.written, sink.Folder().GetString());
    std::fflush(stdout);
    return run.refused == 0 ? 0 : 1;
}
