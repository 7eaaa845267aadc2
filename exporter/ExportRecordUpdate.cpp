/*
 * Compares the objects behind the files a sink wrote, and on request those it kept, with the
 * folder's earlier record, then enters the written files in it. Differences become lines in
 * changed and do not fail the update; only unreadable metadata, or a record that cannot be filled
 * or saved, does.
 */
#include "ExportRecordUpdate.h"

#include "ExportRecord.h"
#include "MetadataImage.h"

namespace {
// The earlier export's object of a file the sink wrote or kept, against the object as it is now.
void NoteChanged(CFile& assetFile, const SerializedFile& parsed, const ExportRecord& before, const CStringA& folder,
                 const CStringA& name, bool kept, std::vector<CStringA>& changed) {
    auto recorded = before.find(name.GetString());
    uint32_t index;
    // Without an earlier entry there is nothing to compare, and a name that yields no index cannot
    // be tied to an object.
    if (recorded == before.end() || !IndexOfFileName(name, index)) return;
    ExportedObject now;
    CStringA cause, difference;
    // An object that cannot be described adds no line and does not stop the update.
    if (!DescribeStoredObject(assetFile, parsed, index, now, cause) || SameObject(recorded->second, now, difference))
        return;
    changed.push_back(folder + name + ": " + difference +
                      (kept ? CStringA("; the file was kept as it was: --overwrite makes it again from the object as "
                                       "it is now, then redo the edit")
                            : CStringA("; the file was made again from the object as it is now: redo any edit of "
                                       "the earlier one")));
}
}  // namespace

bool UpdateExportRecord(CFile& assetFile, const FolderSink& sink, bool noteKept, std::vector<CStringA>& changed,
                        Failure& failure) {
    if (sink.WrittenFiles().empty() && sink.KeptFiles().empty()) return true;
    MetadataImage metadata;
    CStringA cause;
    if (!metadata.Load(assetFile, cause)) {
        failure = Failure(FileRole::AssetFile, cause);
        return false;
    }
    ExportRecord record;
    // A damaged record is written anew from what this export knows.
    if (!ReadExportRecord(sink.Folder(), record, cause)) {
        changed.push_back(cause + ": it is written anew");
        record.clear();
    }
    // The comparisons need the entries as the earlier export left them, so they use this copy and
    // run before the written files are recorded.
    const ExportRecord before = record;
    if (noteKept)
        for (const CStringA& name : sink.KeptFiles())
            NoteChanged(assetFile, metadata.File(), before, sink.Folder(), name, true, changed);
    for (const CStringA& name : sink.WrittenFiles())
        NoteChanged(assetFile, metadata.File(), before, sink.Folder(), name, false, changed);
    if (!RecordExportedFiles(assetFile, metadata.File(), sink.WrittenFiles(), record, cause)) {
        failure = Failure(FileRole::AssetFile, cause);
        return false;
    }
    // When files were only kept, nothing new was recorded and the record on disk is left alone.
    if (sink.WrittenFiles().empty() || WriteExportRecord(sink.Folder(), record, cause)) return true;
    failure = Failure(FileRole::None, "the export record could not be written: " + cause);
    return false;
}
