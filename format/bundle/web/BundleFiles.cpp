#include "BundleFiles.h"

#include "BundleFileStreams.h"
#include "FileReadAt.h"

#include <algorithm>

namespace {
// The directory is read whole; real ones hold a few dozen names.
const uint32_t kMaxDirectory = 16u << 20;

bool ReadHeader(CFile& bundle, BundleHeader& header, CStringA& reason) {
    uint64_t size = bundle.GetLength();
    // The fields come first; a header of several levels is still well under this.
    std::vector<unsigned char> start(size_t(std::min<uint64_t>(size, 4096)));
    if (!ReadFileAt(bundle, 0, uint32_t(start.size()), start.data(), reason)) return false;
    return ReadBundleHeader(ImageView(start.data(), start.size()), size, header, reason);
}

// The count first, then as much as the entries can take: each holds at
// least 9 bytes, and a name of more than 4096 is no name.
uint64_t DirectoryBytesWanted(unsigned char countBytes[4], uint64_t bodySize) {
    uint32_t count;
    ImageView(countBytes, 4).ReadU32BE(0, count);
    return std::min<uint64_t>(bodySize, std::min<uint64_t>(kMaxDirectory, 4 + uint64_t(count) * (9 + 4096)));
}

bool ReadDirectory(CFile& body, uint64_t bodySize, std::vector<BundleEntry>& entries, CStringA& reason) {
    unsigned char countBytes[4];
    if (bodySize < 4) return ReadBundleDirectory(ImageView(), bodySize, entries, reason);
    if (!ReadFileAt(body, 0, 4, countBytes, reason)) return false;
    uint64_t want = DirectoryBytesWanted(countBytes, bodySize);
    std::vector<unsigned char> directory(static_cast<size_t>(want));
    if (!ReadFileAt(body, 0, uint32_t(want), directory.data(), reason)) return false;
    return ReadBundleDirectory(ImageView(directory.data(), directory.size()), bodySize, entries, reason);
}
// The bundle's stored body, from its first byte.
bool SeekToBody(CFile& bundle, const BundleHeader& header, CStringA& reason) {
    try {
        bundle.Seek(header.headerSize, CFile::begin);
    } catch (CFileException* e) {
        e->Delete();
        reason = "the bundle could not be read";
        return false;
    }
    return true;
}
}  // namespace

bool DecodeBundleFile(CFile& bundle, CFile& body, BundleHeader& header, std::vector<BundleEntry>& entries,
                      CStringA& reason) {
    if (!ReadHeader(bundle, header, reason) || !SeekToBody(bundle, header, reason)) return false;
    FileByteSource source(bundle, "the bundle could not be read");
    FileByteSink sink(body, "the bundle's decoded body could not be written to the scratch file");
    if (!DecodeBundleBody(header, source, sink, reason)) return false;
    return ReadDirectory(body, BundleBodySize(header), entries, reason);
}

namespace {
// The body's first bytes decoded from the bundle's stored body.
bool DecodeStart(CFile& bundle, const BundleHeader& header, uint64_t length, std::vector<unsigned char>& start,
                 CStringA& reason) {
    if (!SeekToBody(bundle, header, reason)) return false;
    FileByteSource source(bundle, "the bundle could not be read");
    return DecodeBundleBodyStart(header, source, length, start, reason);
}
}  // namespace

bool ReadBundleDirectoryAlone(CFile& bundle, BundleHeader& header, std::vector<BundleEntry>& entries,
                              CStringA& reason) {
    if (!ReadHeader(bundle, header, reason)) return false;
    const uint64_t bodySize = BundleBodySize(header);
    std::vector<unsigned char> start;
    if (bodySize < 4) return ReadBundleDirectory(ImageView(), bodySize, entries, reason);
    // The count, then the body again up to where the entries can end: a
    // stream decodes from its beginning only.
    if (!DecodeStart(bundle, header, 4, start, reason) ||
        !DecodeStart(bundle, header, DirectoryBytesWanted(start.data(), bodySize), start, reason))
        return false;
    return ReadBundleDirectory(ImageView(start.data(), start.size()), bodySize, entries, reason);
}
