#include "StringsProgram.h"

#include "AssetPaths.h"
#include "AssetSource.h"
#include "FileApi.h"
#include "FileSystem.h"
#include "AssetFileOrigin.h"
#include "ExportRecordUpdate.h"
#include "FolderSink.h"
#include "StringsExport.h"
#include "WholeFile.h"

#include <cstdio>
#include <string>

namespace {
int Fail(const Failure& failure) {
    std::fprintf(stderr, "ostrak-export: %s\n", failure.Text().GetString());
    return 1;
}

// A failure without a path of its own concerns the file named.
int FailAt(Failure failure, FileRole role, const CStringA& path) {
    return failure.Role() == role ? Fail(failure.At(path)) : Fail(failure);
}

// The PO file, written as the export goes under a name of its own beside it
// and put in place in one step when it is finished: a half-written one would
// lose entries without a word, and an export that fails part-way must not
// cost a PO file that --overwrite was to replace. It is made with the first
// part, once the asset file has been read as one.
class PoFileSink : public PoSink {
public:
    explicit PoFileSink(const CStringA& path) : m_path(path), m_written(path + ".new") {}
    ~PoFileSink() override {
        if (!m_file.IsOpen()) return;
        m_file.Abort();
        DeleteFileA(m_written);
    }
    // The parts are gathered and written a buffer at a time: an object's
    // entries are a few hundred bytes, and a system call for each cost more
    // than the export's reading of the objects.
    bool Write(const std::string& text, Failure& failure) override {
        if (!m_file.IsOpen() && !m_file.Open(m_written, CFile::modeCreate | CFile::modeWrite))
            return Failed(CStringA("cannot create the file ") + m_written, failure);
        m_pending += text;
        return m_pending.size() < kBuffer || WritePending(failure);
    }
    bool Finish(Failure& failure) {
        if (!WritePending(failure) || !Written([&] { m_file.Close(); }, failure)) {
            DeleteFileA(m_written);
            return false;
        }
        if (MoveFileExA(m_written, m_path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
        DeleteFileA(m_written);
        return Failed(CStringA("the finished file could not take its name: ") + FileErrorText(LastFileError()), failure);
    }

private:
    static const size_t kBuffer = 256u << 10;

    bool WritePending(Failure& failure) {
        if (m_pending.empty()) return true;
        if (!Written([&] { m_file.Write(m_pending.data(), static_cast<UINT>(m_pending.size())); }, failure)) return false;
        m_pending.clear();
        return true;
    }
    bool Failed(const CStringA& cause, Failure& failure) const {
        failure = Failure(FileRole::PoFile, cause);
        failure.At(m_path);
        return false;
    }
    template <typename Step>
    bool Written(Step step, Failure& failure) {
        try {
            step();
            return true;
        } catch (CFileException* e) {
            CStringA cause = CStringA("the file could not be written: ") + FileErrorText(*e);
            e->Delete();
            return Failed(cause, failure);
        }
    }

    CStringA m_path, m_written;
    CFile m_file;
    std::string m_pending;
};

// A translated PO file must not be lost to a second export.
bool MayWritePoFile(const ExportCommand& command, Failure& failure) {
    CStringA cause;
    if (SameLocation(command.poFile, command.assetFile) || SameLocation(command.poFile, BackupPathOf(command.assetFile)))
        cause = "refused to write it: it is the asset file or its backup";
    else if (PathExists(command.poFile) && !command.overwrite)
        cause = "it exists already (perhaps translated); --overwrite replaces it";
    if (cause.IsEmpty()) return true;
    failure = Failure(FileRole::PoFile, cause);
    failure.At(command.poFile);
    return false;
}
}  // namespace

int RunStringsExport(const ExportCommand& given) {
    Failure failure;
    AssetSource source;
    if (!source.Open(given.assetFile, given.innerFile, true, failure))
        return FailAt(failure, FileRole::AssetFile, given.assetFile);
    ExportCommand command = given;
    // A bundle of several serialized files: one PO file for each.
    if (given.poFileDefault) command.poFile = ForInnerFile(given.assetFile, source, ".") + ".po";
    if (!MayWritePoFile(command, failure)) return Fail(failure);
    CFile& assetFile = source.File();
    PoFileSink sink(command.poFile);
    StringsReport report;
    // A string table's keys are often in another bundle of the folder.
    BundleSiblings siblings(source, command.assetFile);
    if (ExportStrings(assetFile, command.assetFile, sink, report, &siblings) != 0 || !sink.Finish(report.error))
        return FailAt(report.error, FileRole::AssetFile, command.assetFile);
    for (const CStringA& note : report.notes) std::printf("%s\n", note.GetString());
    std::printf("wrote %u string(s) of %u object(s) to %s", static_cast<unsigned>(report.strings),
                static_cast<unsigned>(report.objects), command.poFile.GetString());
    if (report.scanned > 0)
        std::printf("; %u found by the scan, which their comments say", static_cast<unsigned>(report.scanned));
    std::printf("\n");
    return std::fflush(stdout) == 0 ? 0 : 1;
}

int RunStringsApply(const ExportCommand& command) {
    Bytes poBytes;
    CStringA cause;
    if (!ReadWholeFile(command.poFile, poBytes, cause))
        return Fail(Failure(FileRole::PoFile, cause).At(command.poFile));
    std::vector<PoEntry> entries;
    if (!ParsePo(std::string(poBytes.begin(), poBytes.end()), entries, cause))
        return Fail(Failure(FileRole::PoFile, cause).At(command.poFile));
    // The pack rebuilds from the backup once there is one, so the objects are
    // read from it; in a bundle, from its serialized file that --file names.
    const CStringA backup = BackupPathOf(command.assetFile);
    const CStringA source = PackSourceOf(command.assetFile);
    const FileRole role = source == backup ? FileRole::Backup : FileRole::AssetFile;
    AssetSource asset;
    Failure failure;
    if (!asset.Open(source, command.innerFile, true, failure)) return FailAt(failure, role, source);
    CFile& assetFile = asset.File();
    const CStringA named = asset.Chosen() ? source + " (" + asset.Chosen()->name + ")" : source;
    // The replacement folder the pack reads for that file, as the export makes it.
    const CStringA unpak = DeriveAssetPaths(command.assetFile).unpakFolder;
    const CStringA folder = ForInnerFile(unpak, asset, "/");
    if (folder != unpak && !PrepareExportFolder(unpak, command.assetFile, backup, failure)) return Fail(failure);
    if (!PrepareExportFolder(folder, command.assetFile, backup, failure)) return Fail(failure);
    FolderSink sink(folder, command.overwrite);
    sink.Guard(command.assetFile);
    sink.Guard(backup);
    ApplyReport report;
    int result = ApplyStrings(assetFile, named, entries, sink, report);
    for (const CStringA& refused : report.refused)
        std::fprintf(stderr, "ostrak-export: %s: refused %s\n", command.poFile.GetString(), refused.GetString());
    if (report.fuzzy > 0)
        std::printf("%u fuzzy entr%s left as stored: check them and remove the fuzzy mark\n",
                    static_cast<unsigned>(report.fuzzy), report.fuzzy == 1 ? "y" : "ies");
    std::printf("wrote %u file(s) to %s\n", static_cast<unsigned>(report.written), sink.Folder().GetString());
    std::fflush(stdout);
    std::vector<CStringA> changed;
    const bool recorded = UpdateExportRecord(assetFile, sink, true, changed, failure);
    for (const CStringA& line : changed) std::fprintf(stderr, "ostrak-export: warning: %s\n", line.GetString());
    if (result != 0)
        return FailAt(report.error, FileRole::AssetFile, named);
    if (!recorded) return FailAt(failure, FileRole::AssetFile, named);
    return report.refused.empty() ? 0 : 1;
}
