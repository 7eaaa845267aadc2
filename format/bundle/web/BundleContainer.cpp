/*
 * Reads, checks and writes the header and directory of a "UnityWeb" or "UnityRaw" bundle.
 * ReadBundleHeader takes the fields in their stored order and then holds the sizes against the
 * file; BundleBodySize gives the uncompressed size from the last level, and ReadBundleDirectory
 * works on the decoded start of the body. For writing, RebuiltBundleHeader fits an original header
 * to new sizes, and WriteBundleHeader and BundleDirectoryBytes turn the structures back into
 * bytes. Reader and writer must keep the same field order, since nothing in the format names a
 * field.
 */
#include "BundleContainer.h"

#include "DecimalText.h"
#include "FieldReader.h"
#include "Refusal.h"

#include <cstring>

namespace {
const char kWebSignature[] = "UnityWeb";
const char kRawSignature[] = "UnityRaw";
// Real bundles hold one to three levels; a count far beyond is damage, not a bundle.
const uint32_t kMaxLevels = 64;

bool ReadSignature(FieldReader& r, BundleHeader& header, CStringA& reason) {
    CStringA signature;
    if (!r.String(signature) || (signature != kWebSignature && signature != kRawSignature))
        return Refuse(reason, "bad bundle header: no \"UnityWeb\" or \"UnityRaw\" signature");
    header.kind = signature == kWebSignature ? BundleKind::Web : BundleKind::Raw;
    return true;
}

bool ReadLevels(FieldReader& r, BundleHeader& header, CStringA& reason) {
    uint32_t count;
    if (!r.U32(header.levelsBeforeStreaming) || !r.U32(count))
        return Refuse(reason, "bad bundle header: it ends inside the level table");
    // Checked before the resize, so a damaged count cannot ask for a huge table. At least one
    // level is needed because the body's size comes from the last.
    if (count == 0 || count > kMaxLevels) return Refuse(reason, "bad bundle header: level count " + DecimalText(count));
    header.levels.resize(count);
    for (BundleLevel& level : header.levels)
        if (!r.U32(level.compressedEnd) || !r.U32(level.uncompressedEnd))
            return Refuse(reason, "bad bundle header: it ends inside the level table");
    return true;
}

// The levels grow through the body, and the last one ends where the file does.
bool CheckLevels(const BundleHeader& header, uint64_t fileSize, CStringA& reason) {
    BundleLevel previous;
    for (const BundleLevel& level : header.levels) {
        // Equal ends are accepted, and must be: RebuiltBundleHeader gives the levels the same
        // ends.
        if (level.compressedEnd < previous.compressedEnd || level.uncompressedEnd < previous.uncompressedEnd)
            return Refuse(reason, "bad bundle header: its levels do not follow each other");
        previous = level;
    }
    // Cannot wrap, because ReadBundleHeader has already refused a headerSize beyond the file. With
    // a header of 60 bytes in a file of 1060, the last compressedEnd must be 1000, and for Raw the
    // uncompressedEnd too.
    uint64_t stored = fileSize - header.headerSize;
    if (previous.compressedEnd != stored)
        return Refuse(reason, "size mismatch: the last level ends at " + DecimalText(previous.compressedEnd) +
                              " bytes of the body, which holds " + DecimalText(stored));
    if (header.kind == BundleKind::Raw && previous.uncompressedEnd != stored)
        return Refuse(reason, "size mismatch: the uncompressed bundle's last level gives " +
                              DecimalText(previous.uncompressedEnd) + " bytes from a body of " + DecimalText(stored));
    return true;
}
}  // namespace

bool LooksLikeBundle(const ImageView& start) {
    // sizeof counts the closing NUL, so 9 bytes are compared and a longer name with the same
    // beginning does not match. Both signatures have the same length, which lets one size serve
    // for both.
    for (const char* signature : {kWebSignature, kRawSignature})
        if (start.Contains(0, sizeof kWebSignature) && std::memcmp(start.At(0), signature, sizeof kWebSignature) == 0)
            return true;
    return false;
}

bool ReadBundleHeader(const ImageView& start, uint64_t fileSize, BundleHeader& header, CStringA& reason) {
    FieldReader r(start);
    if (!ReadSignature(r, header, reason)) return false;
    if (!r.U32(header.format)) return Refuse(reason, "bad bundle header: it ends before its format");
    if (header.format != kBundleFormat)
        return Refuse(reason, "bad bundle header: container format " + DecimalText(header.format) + ", not 3");
    if (!r.String(header.playerVersion) || !r.String(header.engineVersion))
        return Refuse(reason, "bad bundle header: it ends inside its version strings");
    if (!r.U32(header.minimumStreamed) || !r.U32(header.headerSize))
        return Refuse(reason, "bad bundle header: it ends before its header size");
    if (!ReadLevels(r, header, reason)) return false;
    if (!r.U32(header.completeSize) || !r.U32(header.directorySize))
        return Refuse(reason, "bad bundle header: it ends before its directory size");
    // Where the fields really end. headerSize may lie further on, with padding between them, but
    // not before it.
    header.fieldsEnd = r.At();
    if (header.headerSize < header.fieldsEnd || header.headerSize > fileSize)
        return Refuse(reason, "bad bundle header: header size " + DecimalText(header.headerSize) +
                              " does not fit its fields and the file of " + DecimalText(fileSize) + " bytes");
    if (header.completeSize != fileSize)
        return Refuse(reason, "size mismatch: the header gives the bundle " + DecimalText(header.completeSize) +
                              " bytes, the file holds " + DecimalText(fileSize));
    // Left to the end, as it relies on the headerSize check above.
    return CheckLevels(header, fileSize, reason);
}

uint32_t BundleBodySize(const BundleHeader& header) {
    // The last level ends where the body does. A header without levels gives 0.
    return header.levels.empty() ? 0 : header.levels.back().uncompressedEnd;
}

bool ReadBundleDirectory(const ImageView& bodyStart, uint64_t bodySize, std::vector<BundleEntry>& entries,
                         CStringA& reason) {
    FieldReader r(bodyStart);
    uint32_t count;
    if (!r.U32(count)) return Refuse(reason, "bundle directory: the body is shorter than its file count");
    // Each entry takes at least a NUL and two numbers; a count beyond that is damage.
    if (uint64_t(count) * 9 > bodyStart.Size())
        return Refuse(reason, "bundle directory: " + DecimalText(count) + " files do not fit the directory");
    // Reached only when the count fits the bytes at hand, so the allocation stays in proportion to
    // them.
    entries.assign(count, BundleEntry());
    for (BundleEntry& entry : entries) {
        uint32_t offset, size;
        if (!r.String(entry.name) || !r.U32(offset) || !r.U32(size))
            return Refuse(reason, "bundle directory: it ends inside its entries");
        entry.offset = offset;
        entry.size = size;
    }
    // A second pass, because r.At() marks the directory's end only after the last entry is read,
    // and no file may begin before it. The sum is taken in 64 bits so that a large offset plus a
    // size cannot wrap into range. The limit is bodySize, as bodyStart may hold only the beginning
    // of the body.
    for (const BundleEntry& entry : entries)
        if (entry.offset < r.At() || uint64_t(entry.offset) + entry.size > bodySize)
            return Refuse(reason, "directory entry \"" + entry.name + "\" (offset " + DecimalText(entry.offset) + ", size " +
                                  DecimalText(entry.size) + ") lies outside the bundle's data of " + DecimalText(bodySize) +
                                  " bytes");
    return true;
}

namespace {
void PutU32(std::vector<unsigned char>& out, uint32_t v) {
    // Highest byte first: 0x01020304 is stored as 01 02 03 04.
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(v >> shift));
}
void PutString(std::vector<unsigned char>& out, const CStringA& s) {
    out.insert(out.end(), s.GetString(), s.GetString() + s.GetLength());
    // Strings carry no length; the NUL is what ends them for the reader.
    out.push_back(0);
}
}  // namespace

bool WriteBundleHeader(const BundleHeader& header, std::vector<unsigned char>& out) {
    out.clear();
    PutString(out, header.kind == BundleKind::Web ? kWebSignature : kRawSignature);
    PutU32(out, header.format);
    PutString(out, header.playerVersion);
    PutString(out, header.engineVersion);
    PutU32(out, header.minimumStreamed);
    PutU32(out, header.headerSize);
    PutU32(out, header.levelsBeforeStreaming);
    PutU32(out, uint32_t(header.levels.size()));
    for (const BundleLevel& level : header.levels) {
        PutU32(out, level.compressedEnd);
        PutU32(out, level.uncompressedEnd);
    }
    PutU32(out, header.completeSize);
    PutU32(out, header.directorySize);
    // headerSize is kept, not recomputed, so fields that outgrow it are refused. out then still
    // holds the unpadded fields and must not be used.
    if (out.size() > header.headerSize) return false;
    // The body starts at headerSize: 58 bytes of fields under a headerSize of 60 get two zeros.
    out.resize(header.headerSize, 0);
    return true;
}

BundleHeader RebuiltBundleHeader(const BundleHeader& original, uint64_t storedSize, uint64_t bodySize) {
    // The copy keeps the versions, headerSize, directorySize and number of levels; only sizes that
    // depend on the new body change.
    BundleHeader header = original;
    // With a header of 60 bytes and a stored body of 1000, this is 1060, which ReadBundleHeader
    // will compare with the file.
    uint32_t fileSize = uint32_t(original.headerSize + storedSize);
    header.minimumStreamed = fileSize;
    header.completeSize = fileSize;
    // Every level is set to end with the whole body, so no old boundary inside it survives. This
    // still passes CheckLevels, which wants ends that never fall and a last one at the file's end.
    for (BundleLevel& level : header.levels) {
        level.compressedEnd = uint32_t(storedSize);
        level.uncompressedEnd = uint32_t(bodySize);
    }
    return header;
}

// The layout that ReadBundleDirectory reads: one entry named "a" takes 4 + 2 + 4 + 4 = 14 bytes.
// The numbers have a fixed width, so the length depends on the names alone and can be learned
// before the offsets are known.
std::vector<unsigned char> BundleDirectoryBytes(const std::vector<BundleEntry>& entries) {
    std::vector<unsigned char> out;
    PutU32(out, uint32_t(entries.size()));
    for (const BundleEntry& entry : entries) {
        PutString(out, entry.name);
        PutU32(out, uint32_t(entry.offset));
        PutU32(out, uint32_t(entry.size));
    }
    return out;
}
