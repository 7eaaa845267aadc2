#include "Exporter.h"

#include "ObjectPlanner.h"
#include "ReplacementName.h"

#include <algorithm>
#include <new>

namespace {
const int32_t kFormatRGB24 = 3;
const int32_t kFormatARGB32 = 5;
const unsigned char kByteOrderMark[3] = {0xEF, 0xBB, 0xBF};
// The repacker reads the first three bytes of an entry separator only.
const char kEntrySeparator[] = "[3d:next]\r\n";
static_assert(sizeof kEntrySeparator - 1 == 11, "a text-box separator is 11 bytes long");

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

// The repacker reverses each whole group; doing the same here undoes it.
void ReverseGroups(unsigned char* pixels, size_t length, size_t groupSize) {
    for (size_t at = 0; at + groupSize <= length; at += groupSize) std::reverse(pixels + at, pixels + at + groupSize);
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
    CStringA error;
    switch (sink.WriteFile(fileName, bytes, error)) {
    case ExportSink::Written: ++report.written; return true;
    case ExportSink::Kept:
        ++report.kept;
        report.notes.push_back("kept the existing file " + fileName);
        return true;
    case ExportSink::Failed: break;
    }
    report.error = error;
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

int PlanImage(const unsigned char* image, size_t size, std::vector<ObjectPlan>& plans, CStringA& error) {
    if ((static_cast<uint64_t>(size) >> 32) != 0) {
        error = "the file is 4 GiB or larger";
        return 1;
    }
    // The view is only read through: nothing in planning or export writes to the image.
    SerializedFile file(ImageView(const_cast<unsigned char*>(image), size));
    if (!file.Parse()) {
        error = file.Error();
        return 1;
    }
    ObjectPlanner planner(file);
    if (!planner.PlanAll(plans)) {
        error = planner.Error();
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
        report.error = "out of memory";
        return 1;
    }
}

Bytes ReplacementFileBytes(const unsigned char* image, const ObjectPlan& plan) {
    Bytes bytes(plan.prefix);
    const unsigned char* content = image + plan.contentOffset;
    bytes.insert(bytes.end(), content, content + plan.contentLength);
    if (plan.kind == ObjectKind::Texture) {
        unsigned char* pixels = bytes.data() + plan.prefix.size();
        if (plan.textureFormat == kFormatRGB24) ReverseGroups(pixels, plan.contentLength, 3);
        if (plan.textureFormat == kFormatARGB32) ReverseGroups(pixels, plan.contentLength, 4);
    }
    return bytes;
}

Bytes TextBoxFileBytes(const unsigned char* image, const std::vector<ObjectPlan>& plans) {
    Bytes bytes(kByteOrderMark, kByteOrderMark + sizeof kByteOrderMark);
    for (const ObjectPlan& plan : plans) {
        if (plan.kind != ObjectKind::TextBox || plan.verdict == Verdict::NotWritten) continue;
        const unsigned char* text = image + plan.contentOffset;
        bytes.insert(bytes.end(), text, text + plan.contentLength);
        bytes.insert(bytes.end(), kEntrySeparator, kEntrySeparator + sizeof kEntrySeparator - 1);
    }
    return bytes;
}
