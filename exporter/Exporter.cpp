#include "Exporter.h"

#include "ObjectFields.h"
#include "ObjectPlanner.h"

#include <new>

namespace {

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

void NoteVerdict(const ObjectPlan& plan, ExportReport& report) {
    if (plan.verdict == Verdict::NotWritten) report.notes.push_back("skipped " + Describe(plan) + ": " + plan.note);
    if (plan.verdict == Verdict::NotExact)
        report.notes.push_back("not exact: " + Describe(plan) + ": " + plan.note);
}

bool WriteOne(ExportSink& sink, const CStringA& fileName, const Bytes& bytes, ExportReport& report) {
    Failure failure;
    switch (sink.WriteFile(fileName, bytes, failure)) {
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

bool ExportObjects(const unsigned char* image, const std::vector<ObjectPlan>& plans, const ExportOptions& options,
                   ExportSink& sink, ExportReport& report) {
    bool anyTextBox = false;
    for (const ObjectPlan& plan : plans) {
        if (!options.Selects(plan)) continue;
        NoteVerdict(plan, report);
        if (plan.kind == ObjectKind::TextBox) anyTextBox = anyTextBox || plan.verdict != Verdict::NotWritten;
        if (plan.kind == ObjectKind::TextBox || plan.verdict == Verdict::NotWritten) continue;
        if (!WriteOne(sink, plan.fileName, ReplacementFileBytes(image, plan), report)) return false;
    }
    // The entries are taken in order, so the file holds every text box or none.
    if (!anyTextBox) return true;
    return WriteOne(sink, kTextBoxFileName, TextBoxFileBytes(image, plans), report);
}
}  // namespace

bool ExportOptions::SelectsClass(ObjectKind kind) const { return (classes & ClassOf(kind)) != 0; }

bool ExportOptions::SelectsIndex(uint32_t index) const {
    if (indices.empty()) return true;
    for (const IndexRange& range : indices)
        if (index >= range.first && index <= range.last) return true;
    return false;
}

FileRole ExportedFileRole(const CStringA& fileName) {
    return fileName == kTextBoxFileName ? FileRole::TextBoxFile : FileRole::ReplacementFile;
}

int PlanImage(const unsigned char* image, size_t size, std::vector<ObjectPlan>& plans, Failure& failure) {
    if ((static_cast<uint64_t>(size) >> 32) != 0) {
        failure = Failure(FileRole::AssetFile, "it is 4 GiB or larger");
        return 1;
    }
    // The view is only read through: nothing in planning or export writes to the image.
    SerializedFile file(ImageView(const_cast<unsigned char*>(image), size));
    if (!file.Parse()) {
        failure = Failure(FileRole::AssetFile, file.Error());
        return 1;
    }
    ObjectPlanner planner(file);
    if (!planner.PlanAll(plans)) {
        failure = Failure(FileRole::AssetFile, planner.Error());
        return 1;
    }
    return 0;
}

int ExportAll(const unsigned char* image, size_t size, const ExportOptions& options, ExportSink& sink,
              ExportReport& report) {
    std::vector<ObjectPlan> plans;
    try {
        if (PlanImage(image, size, plans, report.error) != 0) return 1;
        return ExportObjects(image, plans, options, sink, report) ? 0 : 1;
    } catch (const std::bad_alloc&) {
        report.error = Failure(FileRole::None, "out of memory");
        return 1;
    }
}

Bytes ReplacementFileBytes(const unsigned char* image, const ObjectPlan& plan) {
    Bytes bytes(plan.prefix);
    const unsigned char* content = image + plan.contentOffset;
    bytes.insert(bytes.end(), content, content + plan.contentLength);
    // The repacker reorders the pixels of some formats; doing the same here undoes it.
    if (plan.kind == ObjectKind::Texture) ReorderPixels(plan.textureFormat, bytes.data() + plan.prefix.size(), plan.contentLength);
    return bytes;
}

Bytes TextBoxFileBytes(const unsigned char* image, const std::vector<ObjectPlan>& plans) {
    // The repacker skips the file's first bytes unread: a byte-order mark fills them.
    Bytes bytes(kByteOrderMark, kByteOrderMark + kTextBoxFileSkipped);
    for (const ObjectPlan& plan : plans) {
        if (plan.kind != ObjectKind::TextBox || plan.verdict == Verdict::NotWritten) continue;
        const unsigned char* text = image + plan.contentOffset;
        bytes.insert(bytes.end(), text, text + plan.contentLength);
        bytes.insert(bytes.end(), kTextBoxSeparator, kTextBoxSeparator + kTextBoxSeparatorSize);
    }
    return bytes;
}
