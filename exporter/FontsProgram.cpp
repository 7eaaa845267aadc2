#include "FontsProgram.h"

#include "AssetPaths.h"
#include "DerivedFiles.h"
#include "FileApi.h"
#include "FileReadAt.h"
#include "FileSystem.h"
#include "FontFile.h"
#include "FontLayout.h"
#include "FontReplacement.h"
#include "BitmapFont.h"
#include "DdsHeader.h"
#include "TextureCodec.h"
#include "TextureFiles.h"
#include "ObjectFields.h"
#include "PoFile.h"
#include "ReplacementName.h"
#include "WholeFile.h"

#include <cstdio>
#include <cstring>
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
    std::shared_ptr<const FontLayout> layout;  // an engine's row, or the file's type tree's; null: layoutCause says why
    CStringA layoutCause;
    std::set<uint32_t> translated;  // the characters of the translations, with printable ASCII
    unsigned written = 0;
    unsigned refused = 0;
};

void Refuse(FontRun& run, const CStringA& fontPath, const CStringA& cause) {
    std::fprintf(stderr, "ostrak-export: %s: refused: %s\n", fontPath.GetString(), cause.GetString());
    ++run.refused;
}

bool IsPoFile(const CStringA& path) {
    return path.GetLength() > 3 && (path.Right(3) == ".po" || path.Right(3) == ".PO");
}

// The characters of the translation: of a PO file every translated entry
// (a fuzzy one is a guess), of another file (a translated .xml) all its text.
bool ReadTranslatedCharacters(const std::vector<CStringA>& files, std::set<uint32_t>& characters, Failure& failure) {
    for (const CStringA& path : files) {
        Bytes bytes;
        CStringA cause;
        std::vector<PoEntry> entries;
        if (!ReadWholeFile(path, bytes, cause) ||
            (IsPoFile(path) && !ParsePo(std::string(bytes.begin(), bytes.end()), entries, cause))) {
            failure = IsPoFile(path) ? Failure(FileRole::PoFile, cause).At(path) : Failure(FileRole::None, path + ": " + cause);
            return false;
        }
        if (!IsPoFile(path)) AddCharactersOf(std::string(bytes.begin(), bytes.end()), characters);
        for (const PoEntry& entry : entries)
            if (!entry.fuzzy && !entry.id.empty()) AddCharactersOf(entry.translation, characters);
    }
    AddPrintableAscii(characters);
    return true;
}

// The font file "<index>_<name>" and .ttf, .otf or .ttc; empty when none.
// A later engine's Font is exported whole, but its font file is named as
// format 9's, by the object's name.
CStringA FontFileFor(const FolderSink& sink, const ObjectPlan& plan, const CStringA& name) {
    const CStringA dotFont = NamedReplacementName(plan.index, name, ClassOfKind(ObjectKind::Font));
    if (!IsPlainFileName(dotFont)) return CStringA();
    const CStringA stem = sink.Folder() + dotFont.Left(dotFont.GetLength() - 5);
    for (const char* ending : {".ttf", ".otf", ".ttc"})
        if (FileExists(stem + ending)) return stem + ending;
    return CStringA();
}

// The font as it goes into the object: whole, or cut down to the
// translations' characters and those the stored font covered.
bool FontToStore(FontRun& run, const ImageView& object, const FontFields& fields, const CStringA& fontPath,
                 Bytes& font) {
    CStringA cause;
    if (run.command.subsetFiles.empty()) return true;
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

float ReadFloat(const ImageView& object, uint32_t at) {
    uint32_t bits = 0;
    object.ReadU32LE(at, bits);
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

// The texture that m_Texture names, in this file; null, with the reason, when
// none the tools write as a DDS file.
const ObjectPlan* AtlasTexture(const FontRun& run, const ImageView& object, const FontFields& fields, CStringA& cause) {
    int32_t fileId = 0;
    uint32_t low = 0, high = 0;
    const uint32_t at = fields.At(FontField::Texture);
    object.ReadI32LE(at, fileId);
    object.ReadU32LE(at + 4, low);
    if (fields.Size(FontField::Texture) == 12) object.ReadU32LE(at + 8, high);  // a 64-bit path id
    const int64_t pathId = static_cast<int64_t>((uint64_t(high) << 32) | low);
    if (fileId != 0) {
        cause.Format("its atlas texture lies in another asset file (file id %d)", static_cast<int>(fileId));
        return nullptr;
    }
    for (const ObjectPlan& plan : run.source.Plans()) {
        if (plan.info.pathId != pathId) continue;
        if (plan.kind == ObjectKind::Texture && plan.verdict != Verdict::NotWritten) return &plan;
        if (plan.kind == ObjectKind::Texture) cause = "its atlas texture has no DDS file: " + plan.note;
        else if (plan.info.typeId == ClassOfKind(ObjectKind::Texture).typeId)
            cause = "its atlas is a texture of engine " + run.source.Serialized().EngineVersion() +
                    ", which has no DDS rule here yet: the table is not written without its atlas";
        else break;
        return nullptr;
    }
    cause.Format("its atlas texture (path id %lld) is no texture of the file", static_cast<long long>(pathId));
    return nullptr;
}

// The file the repacker reads for the new object: its whole object
// (<index>_type_128) of a later engine, and of format 9 for a rebuilt bitmap
// font, whose line spacing and (from 4.x) character count lie among the bytes
// a .font file keeps as stored; otherwise the .font file. False when the
// .font file cannot carry the change.
struct FontReplacementFile {
    CStringA name;
    Bytes bytes;
};

bool ReplacementFileFor(const ObjectPlan& plan, const ImageView& stored, const FontFields& fields, const NameField& name,
                        Bytes newObject, bool whole, FontReplacementFile& file) {
    if (whole || FontLayoutIsWholeObject(*fields.layout)) {
        file.name = WholeObjectReplacementName(plan.index, plan.info.typeId);
        file.bytes.swap(newObject);
        return true;
    }
    file.name = plan.fileName;
    return DotFontFile(stored, newObject, name.size, file.bytes);
}

// Format 9's pack reads a Font's .font file before its whole object: one
// left from an earlier run would hide the new whole object.
bool SupersededDotFont(const FontRun& run, const ObjectPlan& plan, const FontReplacementFile& file, CStringA& path) {
    if (file.name == plan.fileName || plan.fileName.IsEmpty()) return false;
    path = run.sink.Folder() + plan.fileName;
    return FileExists(path);
}

bool WriteDerived(FontRun& run, const CStringA& fileName, const Bytes& bytes, Failure& failure) {
    FileContent content(bytes);
    return run.sink.WriteFile(fileName, content, failure) == ExportSink::Written;
}

// A bitmap font: every character of the translations, of printable ASCII and
// of its stored table rasterised at its own size into a new atlas.
bool ApplyBitmap(FontRun& run, const ObjectPlan& plan, const ImageView& object, const FontFields& fields, const NameField& name,
                 const Bytes& font, const CStringA& fontPath, Failure& failure) {
    if (run.command.subsetFiles.empty()) {
        Refuse(run, fontPath, "its glyphs are baked into a texture, rebuilt for a translation's characters: "
                              "--subset <PO files> names them");
        return true;
    }
    CStringA cause;
    const ObjectPlan* texture = AtlasTexture(run, object, fields, cause);
    if (!texture) {
        Refuse(run, fontPath, cause);
        return true;
    }
    TextureHeader header;
    if (!ReadPlannedTexture(run.source.File(), *texture, header, failure)) return false;
    const float fontSize = ReadFloat(object, fields.At(FontField::FontSize));
    if (!(fontSize > 0 && fontSize < 1000)) {
        cause.Format("its font size (%g) is no size to rasterise at", fontSize);
        Refuse(run, fontPath, cause);
        return true;
    }
    std::set<uint32_t> characters = run.translated;
    for (uint32_t i = 0, at = fields.At(FontField::CharacterRects) + 4; i < fields.characterCount; ++i) {
        uint32_t character = 0;
        object.ReadU32LE(at + i * fields.characterSize, character);
        characters.insert(character);
    }
    GlyphAtlas atlas;
    Bytes dds;
    if (!BuildGlyphAtlas(font, fontSize, characters, atlas, cause) ||
        !DdsFromPicture(header, atlas.picture, dds, cause)) {
        Refuse(run, fontPath, cause);
        return true;
    }
    FontReplacementFile file;
    ReplacementFileFor(plan, object, fields, name, WithCharacterTable(object, fields, atlas, fontSize), true, file);
    CStringA dotFont;
    const bool superseded = SupersededDotFont(run, plan, file, dotFont);
    // The two files belong together: both are written, or neither.
    if (KeepsNewerFile(run.sink.Folder() + file.name, fontPath, run.command.overwrite) ||
        KeepsNewerFile(run.sink.Folder() + texture->fileName, fontPath, run.command.overwrite) ||
        (superseded && KeepsNewerFile(dotFont, fontPath, run.command.overwrite)))
        return true;
    if (!WriteDerived(run, file.name, file.bytes, failure) || !WriteDerived(run, texture->fileName, dds, failure))
        return false;
    run.written += 2;
    if (superseded) {
        if (!DeleteFileA(dotFont)) {
            Refuse(run, fontPath, dotFont + " could not be removed, and the pack reads it before " + file.name +
                                      ": remove it by hand");
            return true;
        }
        std::printf("removed %s: the pack would read it before %s\n", dotFont.GetString(), file.name.GetString());
    }
    std::printf("%s: %u characters in a %ux%u atlas of %s (%s and %s)", fontPath.GetString(),
                static_cast<unsigned>(atlas.glyphs.size()), atlas.picture.width, atlas.picture.height,
                AnyTextureFormatName(header.format), file.name.GetString(), texture->fileName.GetString());
    if (!atlas.missing.empty()) std::printf("; %u the font has no glyph for", static_cast<unsigned>(atlas.missing.size()));
    std::printf("\n");
    return true;
}

// The object's first length bytes (all of them when it is shorter).
bool ReadObjectStart(FontRun& run, const ObjectPlan& plan, uint64_t length, Bytes& bytes, Failure& failure) {
    CStringA cause;
    bytes.resize(static_cast<size_t>(length < plan.info.byteSize ? length : plan.info.byteSize));
    if (bytes.empty() ||
        ReadFileAt(run.source.File(), run.source.Serialized().ObjectOffset(plan.info), static_cast<uint32_t>(bytes.size()),
                   bytes.data(), cause))
        return true;
    failure = Failure(FileRole::AssetFile, cause);
    return false;
}

// The object's name: the plan's in format 9, read from the object's start in
// the later formats, whose Font plans are whole objects. False only when the
// asset file failed; named is false when the object holds no name.
bool ObjectName(FontRun& run, const ObjectPlan& plan, CStringA& name, bool& named, Failure& failure) {
    named = plan.hasName;
    if (plan.hasName) {
        name = plan.name;
        return true;
    }
    Bytes start;
    uint32_t length = 0;
    if (!ReadObjectStart(run, plan, 4, start, failure)) return false;
    const SerializedFile& file = run.source.Serialized();
    if (!file.ObjectView(start.data(), start.size()).ReadU32(0, length)) return true;
    if (!ReadObjectStart(run, plan, 4ull + length + AlignedStringPadding(length), start, failure)) return false;
    NameField field;
    named = ReadNameField(file.ObjectView(start.data(), start.size()), field);
    name = field.name;
    return true;
}

// One Font object's font file, where the folder holds one. False only when
// the asset file or the folder failed.
bool ApplyOne(FontRun& run, const ObjectPlan& plan, Failure& failure) {
    CStringA objectName, cause;
    bool named = false;
    if (!ObjectName(run, plan, objectName, named, failure)) return false;
    if (!named) return true;  // no name, so no font file of its name either
    const CStringA fontPath = FontFileFor(run.sink, plan, objectName);
    if (fontPath.IsEmpty()) return true;
    if (!run.layout) {
        Refuse(run, fontPath, run.layoutCause);
        return true;
    }
    Bytes stored;
    if (!ReadObjectStart(run, plan, plan.info.byteSize, stored, failure)) return false;
    const ImageView object(stored.data(), stored.size());
    NameField name;
    ReadNameField(object, name);
    FontFields fields;
    if (!ReadFontFields(object, *run.layout, fields, cause)) {
        Refuse(run, fontPath, cause);
        return true;
    }
    Bytes font;
    if (!ReadWholeFile(fontPath, font, cause) || !IsFontFile(font, cause)) {
        Refuse(run, fontPath, cause);
        return true;
    }
    if (fields.fontDataLength == 0) return ApplyBitmap(run, plan, object, fields, name, font, fontPath, failure);
    if (!FontToStore(run, object, fields, fontPath, font)) return true;
    FontReplacementFile file;
    if (!ReplacementFileFor(plan, object, fields, name, WithFontData(object, fields, font), false, file)) {
        Refuse(run, fontPath, "the repacker's .font file keeps the object's first bytes, which this change would alter");
        return true;
    }
    if (KeepsNewerFile(run.sink.Folder() + file.name, fontPath, run.command.overwrite)) return true;
    if (!WriteDerived(run, file.name, file.bytes, failure)) return false;
    ++run.written;
    return true;
}

}  // namespace

int RunFontsApply(const ExportCommand& command) {
    DerivedSource source;
    Failure failure;
    if (!source.Open(command.assetFile, command.innerFile, failure)) return Fail(failure);
    const CStringA folder = source.Folder();
    if (!FolderExists(folder))
        return Fail(Failure(FileRole::ReplacementFolder, "there is no such folder to take font files from").At(folder));
    FolderSink sink(folder, true);
    sink.Guard(command.assetFile);
    sink.Guard(BackupPathOf(command.assetFile));
    FontRun run{command, source, sink, nullptr, CStringA(), {}, 0, 0};
    run.layout = FontLayoutOfFileOrTree(source.Serialized(), run.layoutCause);
    if (!command.subsetFiles.empty() && !ReadTranslatedCharacters(command.subsetFiles, run.translated, failure))
        return Fail(failure);
    for (const ObjectPlan& plan : source.Plans()) {
        if (plan.info.typeId != ClassOfKind(ObjectKind::Font).typeId || plan.fileName.IsEmpty()) continue;
        if (!ApplyOne(run, plan, failure)) return Fail(source.Named(failure));
    }
    std::printf("wrote %u file(s) to %s\n", run.written, sink.Folder().GetString());
    std::fflush(stdout);
    return run.refused == 0 ? 0 : 1;
}
