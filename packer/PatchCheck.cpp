/*
 * Runs the pack's walk without writing and turns what it reports into findings. For an object with
 * a replacement file, the walk calls FileLoaded, then Output with the bytes it would write, then
 * ObjectDone, which checks them; m_current and m_rebuilt carry the file and its bytes between
 * these calls. The metadata, type trees and export record are loaded before the walk because the
 * callbacks use them. The files left unused are looked at last, when the walk has seen each
 * object.
 */
#include "PatchCheck.h"

#include "AssetFileOrigin.h"
#include "AssetPaths.h"
#include "FileSystem.h"
#include "ObjectFields.h"
#include "ReplacementName.h"

namespace {
// The check prints its own lines; the walk's percentage would break them.
class NoProgress : public RepackProgress {
public:
    void ObjectDone(uint32_t, uint32_t) override {}
};

// Relies on CheckStatus listing its values from mildest to gravest.
CheckStatus Worse(CheckStatus a, CheckStatus b) { return a > b ? a : b; }
}  // namespace

void CheckFinding::Add(CheckStatus raised, const CStringA& why) {
    // The status can only rise: a warning added after an error leaves the error, and both reasons
    // are kept, joined by a semicolon.
    status = Worse(status, raised);
    if (!reason.IsEmpty()) reason += "; ";
    reason += why;
}

int CheckResult::Count(CheckStatus status) const {
    int count = 0;
    for (const CheckFinding& finding : findings)
        if (finding.status == status) ++count;
    return count;
}

PatchCheck::PatchCheck(const char* assetFile, const CStringA& folder) : m_assetFile(assetFile) {
    m_result.assetFile = assetFile;
    m_result.folder = folder;
}

// m_source is bound to the caller's file here instead of m_ownSource. Run neither opens nor closes
// it, so it must stay open for as long as Run works.
PatchCheck::PatchCheck(const char* assetFile, const CStringA& folder, CFile& source, const CStringA& sourcePath)
    : m_assetFile(assetFile), m_sourcePath(sourcePath), m_source(source), m_sourceGiven(true) {
    m_result.assetFile = assetFile;
    m_result.folder = folder;
}

CheckResult PatchCheck::Run() {
    // When opening fails, OpenSource has already put the error among the findings, so the result
    // is returned as it is.
    if (!m_sourceGiven && !OpenSource()) return m_result;
    if (FolderExists(m_result.folder)) {
        WalkDry();
    } else {
        CheckFinding finding;
        finding.Add(CheckStatus::Warning, "there is no replacement folder " + m_result.folder + ": a pack changes nothing");
        m_result.findings.push_back(finding);
    }
    if (!m_sourceGiven) m_source.Abort();
    m_metadata.Release();
    return m_result;
}

void PatchCheck::WalkDry() {
    CStringA cause;
    if (!m_metadata.Load(m_source, cause)) return Fail(m_sourcePath + ": " + cause);
    // The pack asks the disk once per object; so many questions would cost
    // the check more than reading the file.
    ListedFolderLookup listed;
    if (!listed.List(m_result.folder)) return Fail(m_result.folder + ": it could not be listed");
    ReadTypeTreesOf(m_metadata.File());
    // A damaged record vouches for nothing, and is said so.
    if (!ReadExportRecord(m_result.folder, m_exported, cause)) {
        CheckFinding finding;
        finding.Add(CheckStatus::Warning, cause + ": the files' objects cannot be compared with those they were "
                                                  "exported from");
        m_result.findings.push_back(finding);
    }
    // Sized before the walk, because ObjectDone writes to it by object index without growing it.
    m_objects.resize(m_metadata.File().ObjectCount());
    NoProgress progress;
    CFile neverWritten, replacement;
    RepackWalk walk(m_source, neverWritten, replacement, RepackPaths{m_sourcePath, m_assetFile, m_result.folder},
                    listed, progress, *this);
    // A walk cut short has not reached the later objects, so their files would wrongly count as
    // unused; the check ends here instead.
    if (walk.Run() != 0) return Fail(walk.Failed().Text());
    CheckUnusedFiles();
}

// Read with every sharing allowed: the check may run while the game runs.
bool PatchCheck::OpenSource() {
    m_sourcePath = PackSourceOf(m_assetFile);
    CFileException error;
    if (m_source.Open(m_sourcePath, CFile::modeRead | CFile::shareDenyNone, &error)) return true;
    Fail(m_sourcePath + ": it could not be opened: " + FileErrorText(error));
    return false;
}

// A file without readable type trees is checked without them.
void PatchCheck::ReadTypeTreesOf(const SerializedFile& file) {
    CStringA cause;
    // A failed read may have left some trees behind; clearing them makes every class count as one
    // without a tree.
    if (!ReadTypeTrees(file, m_trees, cause)) m_trees.clear();
}

void PatchCheck::Fail(const CStringA& why) {
    CheckFinding finding;
    finding.Add(CheckStatus::Error, why);
    m_result.findings.push_back(finding);
}

// One file has one finding, however often it is asked for. The reference holds only until the next
// finding is added, since the vector may then move; what must last longer keeps the index, as
// m_used and m_current do.
CheckFinding& PatchCheck::FindingFor(const CStringA& fileName) {
    auto known = m_used.find(fileName);
    if (known != m_used.end()) return m_result.findings[known->second];
    m_used[fileName] = m_result.findings.size();
    m_result.findings.push_back(CheckFinding());
    CheckFinding& finding = m_result.findings.back();
    finding.hasFile = true;
    finding.file = fileName;
    return finding;
}

void PatchCheck::FileLoaded(const ObjectContext& ctx, const CStringA& fileName, const LoadedFile& file) {
    CheckFinding& finding = FindingFor(fileName);
    m_current = static_cast<int>(&finding - m_result.findings.data());
    m_rebuilt.clear();
    finding.hasIndex = true;
    finding.index = ctx.index;
    finding.className = ctx.objectClass->name;
    finding.hasName = ctx.objectClass->ending != nullptr;
    finding.objectName = ctx.name;
    if (ctx.objectClass->kind == ObjectKind::Texture) CheckDds(finding, ctx, file);
    if (ctx.objectClass->kind == ObjectKind::TextAsset) CheckXml(finding, file);
}

void PatchCheck::Output(const void* bytes, uint32_t n) {
    // No file was loaded for this object, so its bytes are the stored ones and need no check.
    if (m_current < 0) return;
    const unsigned char* from = static_cast<const unsigned char*>(bytes);
    m_rebuilt.insert(m_rebuilt.end(), from, from + n);
}

void PatchCheck::ObjectDone(const ObjectContext& ctx, bool replaced) {
    SeenObject& seen = m_objects[ctx.index];
    seen.typeId = ctx.info.typeId;
    seen.objectClass = ctx.objectClass;
    seen.name = ctx.name;
    if (ctx.objectClass && ctx.objectClass->kind == ObjectKind::TextBox) {
        if (replaced) ++m_textBoxesReplaced;
        else m_textBoxesKept.push_back(ctx.index);
    }
    // With m_current set, FileLoaded has already used ctx.objectClass, so it is not null here,
    // unlike in the text-box test above.
    if (m_current >= 0 && replaced) {
        CheckFinding& finding = m_result.findings[m_current];
        const ObjectKind kind = ctx.objectClass->kind;
        if (kind == ObjectKind::Font || kind == ObjectKind::Other) CheckByTypeTree(finding, ctx);
        const bool wholeObject = finding.file == WholeObjectReplacementName(ctx.index, ctx.info.typeId);
        // Without a type tree, a font replaced as a whole object is checked by the font layout. An
        // object of kind Other is tried by that layout too, and by its strings when the layout
        // check returns false.
        if (kind == ObjectKind::Font && wholeObject && !TypeTreeOf(m_trees, ctx.info)) CheckByFontLayout(finding, ctx);
        if (kind == ObjectKind::Other && !TypeTreeOf(m_trees, ctx.info) && !CheckByFontLayout(finding, ctx))
            CheckByStrings(finding, ctx);
        CheckAgainstStored(finding, ctx);
        CheckRoundTrip(finding, ctx);
        CheckAgainstExport(finding, ctx);
    }
    // Reset for each object, replaced or not; otherwise the next object's output would be added to
    // this file's bytes.
    m_current = -1;
    m_rebuilt.clear();
}

// A file made from an object that the game has changed since would put the
// old object's other fields over the update: it is exported again and the
// edit redone, which only the translator can do.
void PatchCheck::CheckAgainstExport(CheckFinding& finding, const ObjectContext& ctx) {
    auto recorded = m_exported.find(finding.file.GetString());
    // A file the export record does not list has nothing to be compared with and gets no remark.
    if (recorded == m_exported.end()) return;
    ExportedObject now;
    CStringA cause, difference;
    if (!DescribeStoredObject(m_source, m_metadata.File(), ctx.index, now, cause)) return;
    if (SameObject(recorded->second, now, difference)) return;
    finding.Add(CheckStatus::Warning, difference + " (a game update?): export it again, compare, and redo the edit");
    // The status stays a warning, so the stop has to be marked separately.
    finding.stopsPatch = true;
}

void PatchCheck::TextBoxesDone(const TextBoxSource& source) {
    if (!source.present) return;
    // FindingFor also enters the text-box file among the used ones, even when no text box took a
    // text from it.
    CheckTextBoxes(FindingFor(kTextBoxFileName), source);
}
