/*
 * Rebuilds a bundle in a fixed order: the body is decoded to a scratch file, each serialized entry
 * goes through its own RepackWalk, the entries get their new places, the container is written and
 * the output is read back for its checksum. The steps share vectors indexed by entry number. An
 * empty string in m_innerPaths tells the later steps to take that entry from the decoded body, any
 * other string names its rebuilt scratch file. A step that fails sets m_failure and returns false,
 * and Run stops there.
 */
#include "BundleRebuild.h"

#include "AssetSource.h"
#include "BundleFileStreams.h"
#include "FileApi.h"
#include "InnerFile.h"
#include "FileReadAt.h"

#include <cstdint>

#include <algorithm>

namespace {
// Bounds the memory of the checksum pass, whatever the size of the bundle.
const size_t kPiece = 64 * 1024;

// The entry's number, not its name, goes into the scratch path, so no two entries share a file and
// no character of an entry name reaches the disk: entry 3 of "a.bundle" gives "a.bundle_3".
CStringA Numbered(const CStringA& path, size_t index) {
    CStringA suffix;
    suffix.Format("_%u", static_cast<unsigned>(index));
    return path + suffix;
}
}  // namespace

BundleRebuild::BundleRebuild(const RepackPaths& paths, const FileLookup& files, RepackProgress& progress)
    : m_paths(paths), m_files(files), m_progress(progress), m_bodyPath(paths.asset + "_body") {}

// The scratch files go with the rebuild, however it ended.
BundleRebuild::~BundleRebuild() {
    // Closed before the delete, since Windows refuses to delete a file held open without delete
    // sharing.
    m_body.Abort();
    DeleteFileA(m_bodyPath);
    for (const CStringA& path : m_innerPaths)
        if (!path.IsEmpty()) DeleteFileA(path);
}

// Returns false every time, so a step can record its failure and leave in one statement.
bool BundleRebuild::Fail(FileRole role, const CStringA& cause, const CStringA& path) {
    m_failure = Failure(role, cause).At(path);
    return false;
}

int BundleRebuild::Run(CFile& input, CFile& output) {
    if (!Decode(input)) return 1;
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_serialized[i] && !RebuildSerialized(i)) return 1;
    // The order matters: the writer needs the offsets that LayOut sets, and the checksum reads
    // what the writer has put into output.
    if (!LayOut() || !WriteContainer(input, output) || !ChecksumOutput(output)) return 1;
    return 0;
}

bool BundleRebuild::Decode(CFile& input) {
    CFileException error;
    if (!m_body.Open(m_bodyPath, CFile::modeCreate | CFile::modeReadWrite, &error))
        return Fail(FileRole::AssetFile, CStringA("the scratch file for the bundle's body could not be created: ") +
                                             FileErrorText(error), m_bodyPath);
    SetFileAttributesA(m_bodyPath, FILE_ATTRIBUTE_HIDDEN);
    CStringA reason;
    m_container = ContainerFor(input);
    if (!m_container) return Fail(FileRole::Backup, "bad bundle header: no signature of a bundle", m_paths.backup);
    if (!m_container->Decode(input, m_body, m_entries, reason)) return Fail(FileRole::Backup, reason, m_paths.backup);
    // One slot for each entry from here on, so the later steps can index both vectors by entry
    // number without a check.
    m_innerPaths.assign(m_entries.size(), CStringA());
    m_innerSizes.assign(m_entries.size(), 0);
    for (const BundleEntry& entry : m_entries) m_serialized.push_back(IsSerializedEntry(m_body, entry));
    return true;
}

// The inner file's replacement folder: the bundle's own, or with several
// serialized files inside, a subfolder named after the inner file.
bool BundleRebuild::RebuildSerialized(size_t index) {
    const BundleEntry& entry = m_entries[index];
    size_t serialized = std::count(m_serialized.begin(), m_serialized.end(), true);
    CStringA folder = ForInnerFile(m_paths.unpakFolder, entry.name, serialized, OSTRAK_PATH_SEPARATOR);
    if (folder != m_paths.unpakFolder) folder += OSTRAK_PATH_SEPARATOR;
    const CStringA innerPath = Numbered(m_paths.asset, index);
    // Recorded before the file is opened, so the destructor removes the scratch file whichever
    // return is taken below.
    m_innerPaths[index] = innerPath;
    CFile innerOut, replacement;
    CFileException error;
    if (!innerOut.Open(innerPath, CFile::modeCreate | CFile::modeReadWrite, &error))
        return Fail(FileRole::AssetFile, CStringA("a scratch file could not be created: ") + FileErrorText(error),
                    innerPath);
    SetFileAttributesA(innerPath, FILE_ATTRIBUTE_HIDDEN);
    BundleEntryFile source(m_body, entry);
    const CStringA named = " (" + entry.name + ")";
    // The two names with the entry in brackets are no paths on disk; the walk gets its input and
    // output as the open objects before them.
    RepackWalk walk(source, innerOut, replacement, RepackPaths{m_paths.backup + named, m_paths.asset + named, folder},
                    m_files, m_progress);
    int result = walk.Run();
    if (result != 0) {
        innerOut.Abort();
        m_failure = walk.Failed();
        return false;
    }
    // The size as written, not as a second open finds it: the container
    // must never name less than the rebuild holds.
    try {
        m_innerSizes[index] = innerOut.GetLength();
    } catch (CFileException* e) {
        CStringA cause = CStringA("a scratch file could not be measured: ") + FileErrorText(*e);
        e->Delete();
        innerOut.Abort();
        return Fail(FileRole::AssetFile, cause, innerPath);
    }
    innerOut.Abort();
    // A size of 4294967295 bytes still passes, 4294967296 does not.
    if (m_innerSizes[index] > UINT32_MAX)
        return Fail(FileRole::AssetFile, "the rebuilt inner file \"" + entry.name + "\" is 4 GiB or larger", innerPath);
    // Nothing replaced: the inner file goes into the bundle as it was.
    if (!walk.ReplacedAny()) {
        DeleteFileA(innerPath);
        // The size measured above stays in m_innerSizes, but LayOut reads it only where the path
        // is not empty.
        m_innerPaths[index] = CStringA();
    }
    return true;
}

// The rebuilt files at their new sizes, placed by the container's own rules.
bool BundleRebuild::LayOut() {
    // m_entries keeps the offsets as read, which are still needed to find copied entries in the
    // body. An entry rebuilt from 100 to 130 bytes has size 130 in m_rebuilt only.
    m_rebuilt = m_entries;
    for (size_t i = 0; i < m_rebuilt.size(); ++i)
        if (!m_innerPaths[i].IsEmpty()) m_rebuilt[i].size = m_innerSizes[i];
    CStringA reason;
    if (!m_container->LayOut(m_entries, m_rebuilt, reason)) return Fail(FileRole::Backup, reason, m_paths.backup);
    return true;
}

namespace {
// The rebuilt serialized files from their scratch files, the others from the decoded body.
class RebuiltInnerFiles : public BundleInnerFiles {
public:
    RebuiltInnerFiles(CFile& body, const std::vector<BundleEntry>& entries, const std::vector<CStringA>& innerPaths)
        : m_body(body), m_entries(entries), m_innerPaths(innerPaths) {}
    // offset counts from the start of the inner file. For a copied entry at 4096 in the body,
    // offset 10 reads the body at 4106; a rebuilt entry is read at 10 in its own file. One scratch
    // file is open at a time, so reading entry after entry opens each once.
    bool Read(size_t index, uint64_t offset, uint32_t length, unsigned char* to, CStringA& reason) override {
        if (m_innerPaths[index].IsEmpty()) return ReadFileAt(m_body, m_entries[index].offset + offset, length, to, reason);
        if (index != m_openIndex) {
            m_open.Abort();
            // Cleared until the open succeeds, or a later call for the same index would read from
            // a file that is not open.
            m_openIndex = SIZE_MAX;
            CFileException error;
            if (!m_open.Open(m_innerPaths[index], CFile::modeRead, &error)) {
                reason = "the rebuilt inner file " + m_innerPaths[index] +
                         " could not be opened again: " + FileErrorText(error);
                return false;
            }
            m_openIndex = index;
        }
        return ReadFileAt(m_open, offset, length, to, reason);
    }
    ~RebuiltInnerFiles() override { m_open.Abort(); }

private:
    // References only: the object lives within WriteContainer, while the rebuild's vectors stay
    // unchanged.
    CFile& m_body;
    const std::vector<BundleEntry>& m_entries;
    const std::vector<CStringA>& m_innerPaths;
    CFile m_open;
    size_t m_openIndex = SIZE_MAX;
};
}  // namespace

// The container's own writer, reading the original for what it keeps.
bool BundleRebuild::WriteContainer(CFile& input, CFile& output) {
    RebuiltInnerFiles files(m_body, m_entries, m_innerPaths);
    CStringA reason;
    if (!m_container->Write(input, m_rebuilt, files, output, m_paths.asset + "_blocks", reason))
        return Fail(FileRole::AssetFile, reason, m_paths.asset);
    return true;
}

// What the record names: the size and checksum of the whole rebuilt bundle.
bool BundleRebuild::ChecksumOutput(CFile& output) {
    std::vector<unsigned char> buffer(kPiece);
    Crc32c sum;
    uint64_t size = output.GetLength();
    CStringA reason;
    // The last piece is cut to what remains: 150000 bytes are read as 65536, 65536 and 18928. An
    // empty output skips the loop.
    for (uint64_t at = 0; at < size;) {
        uint32_t piece = uint32_t(std::min<uint64_t>(size - at, buffer.size()));
        if (!ReadFileAt(output, at, piece, buffer.data(), reason)) return Fail(FileRole::AssetFile, reason, m_paths.asset);
        sum.Add(buffer.data(), piece);
        at += piece;
    }
    m_written.size = sum.Length();
    m_written.crc32c = sum.Value();
    return true;
}
