#include "BundleRebuild.h"

#include "AssetSource.h"
#include "FileApi.h"
#include "FileReadAt.h"

#include <algorithm>

namespace {
const size_t kPiece = 64 * 1024;

uint64_t RoundUp4(uint64_t value) { return (value + 3) / 4 * 4; }

class OutputSink : public ByteSink {
public:
    explicit OutputSink(CFile& file) : m_file(file) {}
    bool Write(const unsigned char* data, size_t size, CStringA& reason) override {
        try {
            m_file.Write(data, static_cast<UINT>(size));
            return true;
        } catch (CFileException* e) {
            reason = CStringA("it could not be written: ") + FileErrorText(*e);
            e->Delete();
            return false;
        }
    }

private:
    CFile& m_file;
};

class InputSource : public ByteSource {
public:
    explicit InputSource(CFile& file) : m_file(file) {}
    bool Read(unsigned char* to, size_t want, size_t& got, CStringA& reason) override {
        try {
            got = m_file.Read(to, static_cast<UINT>(std::min<size_t>(want, kPiece)));
            return true;
        } catch (CFileException* e) {
            reason = CStringA("it could not be read: ") + FileErrorText(*e);
            e->Delete();
            return false;
        }
    }

private:
    CFile& m_file;
};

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
    m_body.Abort();
    DeleteFileA(m_bodyPath);
    for (const CStringA& path : m_innerPaths)
        if (!path.IsEmpty()) DeleteFileA(path);
}

bool BundleRebuild::Fail(FileRole role, const CStringA& cause, const CStringA& path) {
    m_failure = Failure(role, cause).At(path);
    return false;
}

int BundleRebuild::Run(CFile& input, CFile& output) {
    if (!Decode(input)) return 1;
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_serialized[i] && !RebuildSerialized(i)) return 1;
    LayOut();
    if (!WriteContainer(input, output) || !ChecksumOutput(output)) return 1;
    return 0;
}

bool BundleRebuild::Decode(CFile& input) {
    CFileException error;
    if (!m_body.Open(m_bodyPath, CFile::modeCreate | CFile::modeReadWrite, &error))
        return Fail(FileRole::AssetFile, CStringA("the scratch file for the bundle's body could not be created: ") +
                                             FileErrorText(error), m_bodyPath);
    SetFileAttributesA(m_bodyPath, FILE_ATTRIBUTE_HIDDEN);
    CStringA reason;
    if (!DecodeBundleFile(input, m_body, m_header, m_entries, reason))
        return Fail(FileRole::Backup, reason, m_paths.backup);
    m_innerPaths.assign(m_entries.size(), CStringA());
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
    m_innerPaths[index] = innerPath;
    CFile innerOut, replacement;
    CFileException error;
    if (!innerOut.Open(innerPath, CFile::modeCreate | CFile::modeReadWrite, &error))
        return Fail(FileRole::AssetFile, CStringA("a scratch file could not be created: ") + FileErrorText(error),
                    innerPath);
    SetFileAttributesA(innerPath, FILE_ATTRIBUTE_HIDDEN);
    BundleEntryFile source(m_body, entry);
    const CStringA named = " (" + entry.name + ")";
    RepackWalk walk(source, innerOut, replacement, RepackPaths{m_paths.backup + named, m_paths.asset + named, folder},
                    m_files, m_progress);
    int result = walk.Run();
    innerOut.Abort();
    if (result != 0) {
        m_failure = walk.Failed();
        return false;
    }
    return true;
}

// The directory keeps its names and so its size; the files follow it in
// its order, where the first one began, each at a multiple of 4.
void BundleRebuild::LayOut() {
    m_rebuilt = m_entries;
    uint64_t first = UINT32_MAX;
    for (const BundleEntry& entry : m_entries) first = std::min<uint64_t>(first, entry.offset);
    uint64_t directory = BundleDirectoryBytes(m_entries).size();
    uint64_t at = m_entries.empty() ? directory : std::max<uint64_t>(first, directory);
    for (size_t i = 0; i < m_rebuilt.size(); ++i) {
        at = RoundUp4(at);
        m_rebuilt[i].offset = uint32_t(at);
        if (m_serialized[i]) {
            CFile inner;
            m_rebuilt[i].size = inner.Open(m_innerPaths[i], CFile::modeRead) ? uint32_t(inner.GetLength()) : 0;
        }
        at += m_rebuilt[i].size;
    }
}

bool BundleRebuild::WriteInner(size_t index, BundleBodyWriter& writer, std::vector<unsigned char>& buffer) {
    CFile rebuilt;
    const bool own = m_serialized[index];
    if (own && !rebuilt.Open(m_innerPaths[index], CFile::modeRead))
        return Fail(FileRole::AssetFile, "a rebuilt inner file could not be read back", m_innerPaths[index]);
    CFile& from = own ? rebuilt : m_body;
    uint64_t offset = own ? 0 : m_entries[index].offset, left = m_rebuilt[index].size;
    CStringA reason;
    while (left > 0) {
        uint32_t piece = uint32_t(std::min<uint64_t>(left, buffer.size()));
        if (!ReadFileAt(from, offset, piece, buffer.data(), reason))
            return Fail(FileRole::AssetFile, reason, own ? m_innerPaths[index] : m_bodyPath);
        if (!writer.Write(buffer.data(), piece, reason)) return Fail(FileRole::AssetFile, reason, m_paths.asset);
        offset += piece;
        left -= piece;
    }
    return true;
}

bool BundleRebuild::WriteContainer(CFile& input, CFile& output) {
    const BundleEntry& last = m_rebuilt.empty() ? BundleEntry() : m_rebuilt.back();
    uint64_t bodySize = m_rebuilt.empty() ? BundleDirectoryBytes(m_rebuilt).size() : uint64_t(last.offset) + last.size;
    if (bodySize > UINT32_MAX) return Fail(FileRole::AssetFile, "the rebuilt bundle would not fit its 32-bit sizes", m_paths.asset);
    unsigned char properties[5] = {0x5d, 0, 0, 0x80, 0};
    CStringA reason;
    if (m_header.kind == BundleKind::Web &&
        !ReadFileAt(input, m_header.headerSize, sizeof properties, properties, reason))
        return Fail(FileRole::Backup, reason, m_paths.backup);

    std::vector<unsigned char> header;
    if (!WriteBundleHeader(RebuiltBundleHeader(m_header, 0, bodySize), header))
        return Fail(FileRole::Backup, "its header does not fit its header size", m_paths.backup);
    OutputSink sink(output);
    if (!sink.Write(header.data(), header.size(), reason)) return Fail(FileRole::AssetFile, reason, m_paths.asset);

    BundleBodyWriter writer;
    if (!writer.Start(m_header.kind, properties, bodySize, sink, reason))
        return Fail(FileRole::AssetFile, reason, m_paths.asset);
    std::vector<unsigned char> buffer(kPiece, 0);
    std::vector<unsigned char> directory = BundleDirectoryBytes(m_rebuilt);
    if (!writer.Write(directory.data(), directory.size(), reason)) return Fail(FileRole::AssetFile, reason, m_paths.asset);
    uint64_t at = directory.size();
    const std::vector<unsigned char> zeros(4 + (m_rebuilt.empty() ? 0 : m_rebuilt.front().offset), 0);
    for (size_t i = 0; i < m_rebuilt.size(); ++i) {
        size_t pad = size_t(m_rebuilt[i].offset - at);
        if (pad > 0 && !writer.Write(zeros.data(), pad, reason)) return Fail(FileRole::AssetFile, reason, m_paths.asset);
        if (!WriteInner(i, writer, buffer)) return false;
        at = uint64_t(m_rebuilt[i].offset) + m_rebuilt[i].size;
    }
    if (!writer.Finish(reason)) return Fail(FileRole::AssetFile, reason, m_paths.asset);
    if (m_header.headerSize + writer.StoredSize() > UINT32_MAX)
        return Fail(FileRole::AssetFile, "the rebuilt bundle would not fit its 32-bit sizes", m_paths.asset);

    WriteBundleHeader(RebuiltBundleHeader(m_header, writer.StoredSize(), bodySize), header);
    try {
        output.Seek(0, CFile::begin);
        output.Write(header.data(), static_cast<UINT>(header.size()));
    } catch (CFileException* e) {
        reason = CStringA("it could not be written: ") + FileErrorText(*e);
        e->Delete();
        return Fail(FileRole::AssetFile, reason, m_paths.asset);
    }
    return true;
}

// What the record names: the size and checksum of the whole rebuilt bundle.
bool BundleRebuild::ChecksumOutput(CFile& output) {
    std::vector<unsigned char> buffer(kPiece);
    Crc32c sum;
    uint64_t size = output.GetLength();
    CStringA reason;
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
