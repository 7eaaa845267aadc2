/*
 * Takes a bundle from its stored form to its inner files: the header is parsed from the start of
 * the file, the body is decoded from header.headerSize on, and the directory is parsed from the
 * decoded bytes. DecodeBundleFile puts the whole decoded body in a scratch file, while
 * ReadBundleDirectoryAlone decodes just a beginning of it into memory. Entry offsets count from
 * the start of the decoded body, so IsSerializedEntry and BundleEntryFile must be given that
 * scratch file, never the bundle itself.
 */
#include "BundleFiles.h"

#include "BundleFileStreams.h"
#include "FileReadAt.h"
#include "InnerFileContainer.h"
#include "MetadataImage.h"

#include <algorithm>

namespace {
// The directory is read whole; real ones hold a few dozen names.
const uint32_t kMaxDirectory = 16u << 20;

bool ReadHeader(CFile& bundle, BundleHeader& header, CStringA& reason) {
    uint64_t size = bundle.GetLength();
    // The fields come first; a header of several levels is still well under this.
    std::vector<unsigned char> start(size_t(std::min<uint64_t>(size, 4096)));
    if (!ReadFileAt(bundle, 0, uint32_t(start.size()), start.data(), reason)) return false;
    // The real file size goes along separately, since the view may cover no more than the first
    // 4096 bytes.
    return ReadBundleHeader(ImageView(start.data(), start.size()), size, header, reason);
}

// The count first, then as much as the entries can take: each holds at
// least 9 bytes, and a name of more than 4096 is no name.
uint64_t DirectoryBytesWanted(unsigned char countBytes[4], uint64_t bodySize) {
    uint32_t count;
    ImageView(countBytes, 4).ReadU32BE(0, count);
    // A count of 10 asks for 4 + 10 * 4105 = 41054 bytes; from 4088 entries on the 16 MiB cap
    // decides. The product is taken in 64 bits so that a huge count from a damaged file cannot
    // wrap to a small one.
    return std::min<uint64_t>(bodySize, std::min<uint64_t>(kMaxDirectory, 4 + uint64_t(count) * (9 + 4096)));
}

bool ReadDirectory(CFile& body, uint64_t bodySize, std::vector<BundleEntry>& entries, CStringA& reason) {
    unsigned char countBytes[4];
    // A body too short for its count still goes to the directory parser, as an empty view, so the
    // result and its reason come from one place.
    if (bodySize < 4) return ReadBundleDirectory(ImageView(), bodySize, entries, reason);
    if (!ReadFileAt(body, 0, 4, countBytes, reason)) return false;
    uint64_t want = DirectoryBytesWanted(countBytes, bodySize);
    std::vector<unsigned char> directory(static_cast<size_t>(want));
    // Reads from offset 0 again, as the parser expects the count in front of the entries.
    if (!ReadFileAt(body, 0, uint32_t(want), directory.data(), reason)) return false;
    return ReadBundleDirectory(ImageView(directory.data(), directory.size()), bodySize, entries, reason);
}
}  // namespace

bool DecodeBundleFile(CFile& bundle, CFile& body, BundleHeader& header, std::vector<BundleEntry>& entries,
                      CStringA& reason) {
    if (!ReadHeader(bundle, header, reason)) return false;
    try {
        // The stored body begins right after the header, so the bundle is positioned there before
        // the source is built over it.
        bundle.Seek(header.headerSize, CFile::begin);
    } catch (CFileException* e) {
        // The exception is caught by pointer, so the handler has to free it.
        e->Delete();
        reason = "the bundle could not be read";
        return false;
    }
    FileByteSource source(bundle, "the bundle could not be read");
    FileByteSink sink(body, "the bundle's decoded body could not be written to the scratch file");
    if (!DecodeBundleBody(header, source, sink, reason)) return false;
    return ReadDirectory(body, BundleBodySize(header), entries, reason);
}

// The body's first bytes decoded from the bundle's stored body.
bool DecodeStart(CFile& bundle, const BundleHeader& header, uint64_t length, std::vector<unsigned char>& start,
                 CStringA& reason) {
    try {
        bundle.Seek(header.headerSize, CFile::begin);
    } catch (CFileException* e) {
        e->Delete();
        reason = "the bundle could not be read";
        return false;
    }
    FileByteSource source(bundle, "the bundle could not be read");
    return DecodeBundleBodyStart(header, source, length, start, reason);
}

bool ReadBundleDirectoryAlone(CFile& bundle, BundleHeader& header, std::vector<BundleEntry>& entries,
                              CStringA& reason) {
    if (!ReadHeader(bundle, header, reason)) return false;
    const uint64_t bodySize = BundleBodySize(header);
    // Holds the 4 count bytes first and the whole directory range after. The second length is
    // worked out from those count bytes before the second call refills the vector.
    std::vector<unsigned char> start;
    if (bodySize < 4) return ReadBundleDirectory(ImageView(), bodySize, entries, reason);
    // The count, then the body again up to where the entries can end: a
    // stream decodes from its beginning only.
    if (!DecodeStart(bundle, header, 4, start, reason) ||
        !DecodeStart(bundle, header, DirectoryBytesWanted(start.data(), bodySize), start, reason))
        return false;
    // The full body size is passed beside the partial view, because entries describe files that
    // lie beyond the decoded part.
    return ReadBundleDirectory(ImageView(start.data(), start.size()), bodySize, entries, reason);
}

bool IsBundleFile(CFile& file) {
    unsigned char start[16] = {0};
    CStringA cause;
    uint32_t length = uint32_t(std::min<uint64_t>(file.GetLength(), sizeof start));
    if (!ReadFileAt(file, 0, length, start, cause) || !ContainerFor(ImageView(start, length))) return false;
    MetadataImage asAssetFile;
    // Here a failed load is the positive answer, and its cause is dropped. The signature was
    // tested first, so files without one are spared the full load.
    return !asAssetFile.Load(file, cause);
}

bool IsSerializedEntry(CFile& body, const BundleEntry& entry) {
    unsigned char head[48];
    CStringA ignored;
    if (entry.size < 20 || !ReadFileAt(body, entry.offset, uint32_t(std::min<uint64_t>(entry.size, sizeof head)), head,
                                       ignored))
        return false;
    ImageView view(head, std::min<uint64_t>(entry.size, sizeof head));
    // These four big-endian fields fill the first 16 bytes, which the 20-byte minimum above
    // covers. Format 22 needs 40 bytes, so a shorter entry claiming it is refused by the reads
    // below.
    uint32_t metadataSize = 0, fileSize32 = 0, version = 0, dataOffset32 = 0;
    view.ReadU32BE(0, metadataSize);
    view.ReadU32BE(4, fileSize32);
    view.ReadU32BE(8, version);
    view.ReadU32BE(12, dataOffset32);
    uint64_t fileSize = fileSize32, dataOffset = dataOffset32;
    // From format 22 the sizes are 64-bit, after a header of zeros but the format.
    if (version >= 22 && !(view.ReadU32BE(20, metadataSize) && view.ReadU64BE(24, fileSize) &&
                           view.ReadU64BE(32, dataOffset)))
        return false;
    // The exact size match is the strongest test: an entry of 5000 bytes must state 5000 in its
    // own header.
    return version >= 9 && version <= 22 && fileSize == entry.size && dataOffset <= fileSize && metadataSize <= fileSize;
}

// Cuts the request at the entry's end, so the next inner file is never read: at position 90 of a
// 100-byte entry, a request for 64 bytes becomes 10.
UINT BundleEntryFile::Read(void* buffer, UINT count) {
    if (m_position >= m_entry.size) return 0;
    UINT n = static_cast<UINT>(std::min<uint64_t>(count, m_entry.size - m_position));
    // Other entry objects may share the same body and move its position, so each read seeks anew.
    m_body.Seek(LONGLONG(m_entry.offset + m_position), CFile::begin);
    UINT got = m_body.Read(buffer, n);
    m_position += got;
    return got;
}

void BundleEntryFile::Write(const void*, UINT) { throw new CFileException(CFileException::accessDenied); }

// Moves only this object's own position; the body is not touched until Read. A position past the
// end is accepted, and Read then returns 0.
ULONGLONG BundleEntryFile::Seek(LONGLONG offset, UINT from) {
    LONGLONG base = from == current ? LONGLONG(m_position) : from == end ? LONGLONG(m_entry.size) : 0;
    if (base + offset < 0) throw new CFileException(CFileException::badSeek);
    m_position = uint64_t(base + offset);
    return m_position;
}
