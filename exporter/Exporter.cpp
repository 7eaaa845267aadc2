/*
 * Turns planned objects into files for a sink. Planning loads the metadata and fills the plans;
 * the export then walks them in order, filters by class and index, notes what is skipped or
 * inexact, picks the file holding the content and hands it to the sink. Text boxes are only
 * noticed during that walk and go into one shared file at the end. Skipped objects leave a note
 * and the walk goes on, while a read or write failure ends it, with the cause in the report.
 */
#include "Exporter.h"

#include "MetadataImage.h"
#include "ObjectFields.h"
#include "ObjectPlanner.h"
#include "TextureFiles.h"

#include <new>

namespace {

// Maps a kind to its bit in ExportOptions::classes. Other and any value without a case share
// kClassOther, so a new kind needs its own case here to be selectable by itself.
unsigned ClassOf(ObjectKind kind) {
    switch (kind) {
    case ObjectKind::TextAsset: return kClassTextAsset;
    case ObjectKind::Shader: return kClassShader;
    case ObjectKind::Font: return kClassFont;
    case ObjectKind::Texture: return kClassTexture;
    case ObjectKind::TextBox: return kClassTextBox;
    case ObjectKind::Other: break;
    }
    return kClassOther;
}

CStringA Describe(const ObjectPlan& plan) {
    CStringA text;
    text.Format("object %u (%s", static_cast<unsigned>(plan.index), KindName(plan.kind));
    if (plan.hasName) text += CStringA(" \"") + plan.name + "\"";
    text += ")";
    return text;
}

// Only adds notes; ExportObjects decides separately what is written, so the conditions in both
// must stay in step. The checks are not exclusive: a compiled shader whose verdict is NotExact
// gets two notes.
void NoteVerdict(const ObjectPlan& plan, bool raw, ExportReport& report) {
    if (IsCompiledShader(plan)) {
        CStringA text;
        text.Format("object %u (Shader): %s%s", static_cast<unsigned>(plan.index), kCompiledShaderNote,
                    raw ? "" : ", which --raw writes");
        report.notes.push_back(text);
    }
    // Format 9 writes a Font's .font file; a later Font is said, and written whole only with --raw.
    if (IsLaterFont(plan) && plan.verdict != Verdict::NotWritten) {
        CStringA text;
        text.Format("%sobject %u (Font", raw ? "" : "not written: ", static_cast<unsigned>(plan.index));
        if (plan.hasName) text += CStringA(" \"") + plan.name + "\"";
        report.notes.push_back(text + "): " + plan.note + (raw ? "" : "; --raw writes it as stored"));
    }
    if (plan.verdict == Verdict::NotWritten) report.notes.push_back("skipped " + Describe(plan) + ": " + plan.note);
    if (plan.verdict == Verdict::NotExact)
        report.notes.push_back("not exact: " + Describe(plan) + ": " + plan.note);
}

// Kept counts as success, so an existing file does not stop the export. Only Failed returns false,
// which ends the whole run.
bool WriteOne(ExportSink& sink, const CStringA& fileName, FileContent content, ExportReport& report) {
    Failure failure;
    switch (sink.WriteFile(fileName, content, failure)) {
    case ExportSink::Written: ++report.written; return true;
    case ExportSink::Kept:
        ++report.kept;
        report.notes.push_back("kept the existing file " + fileName);
        return true;
    case ExportSink::Failed: break;
    }
    report.error = failure;
    return false;
}

// A texture's first level as a PNG picture, or its DDS file as without
// pngImages where it has no PNG form: never a picture of wrong pixels.
bool WriteTexture(CFile& assetFile, const ObjectPlan& plan, ExportSink& sink, ExportReport& report) {
    // The assetFile passed here is the file ContentFile chose, which for a streamed texture is its
    // stream file.
    TextureHeader header;
    if (!ReadPlannedTexture(assetFile, plan, header, report.error)) return false;
    const CStringA whyNot = WhyNoPng(plan, header);
    if (!whyNot.IsEmpty()) {
        report.notes.push_back("as DDS: " + Describe(plan) + ": " + whyNot);
        return WriteOne(sink, plan.fileName, ReplacementFileContent(assetFile, plan), report);
    }
    Bytes png;
    Failure failure;
    if (!TexturePngFile(assetFile, plan, header, png, failure)) {
        // A failure in making the picture has no file name yet, so the PNG's is added; other
        // failures pass unchanged.
        report.error = failure.Role() == FileRole::ReplacementFile ? failure.At(PngFileName(plan)) : failure;
        return false;
    }
    return WriteOne(sink, PngFileName(plan), FileContent(png), report);
}

// The file that holds the plan's content: the asset file, or the stream file
// of a texture whose data lies there; none, with a note, when that cannot be opened.
CFile* ContentFile(CFile& assetFile, const ObjectPlan& plan, const ExportOptions& options, ExportReport& report) {
    if (plan.kind != ObjectKind::Texture || !plan.texture.Streamed()) return &assetFile;
    // Set before the lookup, so this reason stands when the options carry no streams.
    CStringA cause = "its data streams from " + plan.texture.streamPath + ", which this export does not read";
    CFile* stream = options.streams ? options.streams->Find(plan.texture.streamPath, cause) : nullptr;
    // A stream file cut short is the stream's fault, not the asset file's: the texture alone is skipped.
    if (stream && stream->GetLength() < plan.contentOffset + plan.contentLength) {
        cause.Format("its data (%u bytes at %llu) runs past the end of %s, which has %llu bytes",
                     static_cast<unsigned>(plan.contentLength), static_cast<unsigned long long>(plan.contentOffset),
                     plan.texture.streamPath.GetString(), static_cast<unsigned long long>(stream->GetLength()));
        stream = nullptr;
    }
    if (!stream) report.notes.push_back("skipped " + Describe(plan) + ": " + cause);
    return stream;
}

bool ExportObjects(CFile& assetFile, const std::vector<ObjectPlan>& plans, const ExportOptions& options,
                   ExportSink& sink, ExportReport& report) {
    bool anyTextBox = false;
    for (const ObjectPlan& plan : plans) {
        if (!options.Selects(plan)) continue;
        // True when kClassOther is selected. The default classes are the bits 1 to 16, together
        // 31, and 31 & 32 is 0, so by default compiled shaders and later Fonts are noted but not
        // written.
        const bool raw = options.SelectsClass(ObjectKind::Other);
        NoteVerdict(plan, raw, report);
        // Selected as a shader, not as an object of another class, it is named only.
        if ((IsCompiledShader(plan) || IsLaterFont(plan)) && !raw) continue;
        // One selected, writable text box is enough to write the shared file. TextBoxFileContent
        // gets all the plans, not the selection, so choosing one index out of three writable text
        // boxes still puts all three in it.
        if (plan.kind == ObjectKind::TextBox) anyTextBox = anyTextBox || plan.verdict != Verdict::NotWritten;
        if (plan.kind == ObjectKind::TextBox || plan.verdict == Verdict::NotWritten) continue;
        CFile* content = ContentFile(assetFile, plan, options, report);
        if (!content) continue;
        if (plan.kind == ObjectKind::Texture && options.pngImages) {
            if (!WriteTexture(*content, plan, sink, report)) return false;
            continue;
        }
        if (!WriteOne(sink, plan.fileName, ReplacementFileContent(*content, plan), report)) return false;
    }
    // The entries are taken in order, so the file holds every text box or none.
    if (!anyTextBox) return true;
    return WriteOne(sink, kTextBoxFileName, TextBoxFileContent(assetFile, plans), report);
}
}  // namespace

bool ExportOptions::SelectsClass(ObjectKind kind) const { return (classes & ClassOf(kind)) != 0; }

bool ExportOptions::SelectsIndex(uint32_t index) const {
    // An empty list means no restriction. Both ends of a range belong to it: 5-9 selects 5 and 9
    // as well.
    if (indices.empty()) return true;
    for (const IndexRange& range : indices)
        if (index >= range.first && index <= range.last) return true;
    return false;
}

FileRole ExportedFileRole(const CStringA& fileName) {
    return fileName == kTextBoxFileName ? FileRole::TextBoxFile : FileRole::ReplacementFile;
}

int PlanAssetFile(CFile& assetFile, std::vector<ObjectPlan>& plans, Failure& failure) {
    try {
        MetadataImage metadata;
        CStringA cause;
        if (!metadata.Load(assetFile, cause)) {
            // Load can report exhausted memory itself instead of throwing. Both ways end in a
            // failure without a file role, so the asset file is not blamed.
            failure = Failure(metadata.OutOfMemory() ? FileRole::None : FileRole::AssetFile, cause);
            return 1;
        }
        ObjectPlanner planner(metadata.File(), assetFile);
        if (!planner.PlanAll(plans)) {
            failure = Failure(FileRole::AssetFile, planner.Error());
            return 1;
        }
        return 0;
    } catch (const std::bad_alloc&) {
        failure = Failure(FileRole::None, "out of memory");
        return 1;
    }
}

int ExportPlanned(CFile& assetFile, const std::vector<ObjectPlan>& plans, const ExportOptions& options,
                  ExportSink& sink, ExportReport& report) {
    try {
        // An early stop does not undo earlier files: the counts and notes gathered until then stay
        // in the report.
        return ExportObjects(assetFile, plans, options, sink, report) ? 0 : 1;
    } catch (const std::bad_alloc&) {
        report.error = Failure(FileRole::None, "out of memory");
        return 1;
    }
}

int ExportAll(CFile& assetFile, const ExportOptions& options, ExportSink& sink, ExportReport& report) {
    std::vector<ObjectPlan> plans;
    if (PlanAssetFile(assetFile, plans, report.error) != 0) return 1;
    return ExportPlanned(assetFile, plans, options, sink, report);
}

FileContent ReplacementFileContent(CFile& assetFile, const ObjectPlan& plan) {
    // The file passed in must be the one plan.contentOffset refers to, which for a streamed
    // texture is the stream file rather than the asset file.
    FileContent content(assetFile);
    content.AddGiven(plan.prefix.data(), plan.prefix.size());
    if (plan.kind == ObjectKind::Texture)
        content.AddPixels(plan.contentOffset, plan.contentLength, plan.textureFormat);
    else
        content.AddStored(plan.contentOffset, plan.contentLength);
    return content;
}

FileContent TextBoxFileContent(CFile& assetFile, const std::vector<ObjectPlan>& plans) {
    FileContent content(assetFile);
    // The repacker skips the file's first bytes unread: a byte-order mark fills them.
    content.AddGiven(kByteOrderMark, kTextBoxFileSkipped);
    const unsigned char* separator = reinterpret_cast<const unsigned char*>(kTextBoxSeparator);
    for (const ObjectPlan& plan : plans) {
        // An unwritable text box is left out without a placeholder. The separator follows each
        // entry, the last one too: two text boxes give the mark, text, separator, text, separator.
        if (plan.kind != ObjectKind::TextBox || plan.verdict == Verdict::NotWritten) continue;
        content.AddStored(plan.contentOffset, plan.contentLength);
        content.AddGiven(separator, kTextBoxSeparatorSize);
    }
    return content;
}
