/*
 * Turns a pack record into text and back, reads and replaces the record file, and computes the
 * identity that ties a rebuild to its backup. Formatting and parsing share the same line builders:
 * a parsed line is formatted again and must come out the same, so a change to a line's wording has
 * to be made in both its builder and its sscanf format. Reading goes from file to text to lines to
 * record, and the caller's record is set only once the whole text has passed.
 */
#include "PackRecord.h"

#include "InnerFileContainer.h"
#include "FileReadAt.h"

#include "CFile.h"
#include "FileApi.h"
#include "MetadataImage.h"

#include <cinttypes>
#include <cstdio>

namespace {
const char kFirstLine[] = "ostrak pack record 1: what the last pack wrote to the asset file beside it\n";
const uint32_t kLongestRecord = 4096;
const size_t kMostRebuilds = 2;

// The CRC is padded to eight digits, so 0x1a2b is written as 00001a2b. A stamp not known adds
// nothing, and the line then ends after the CRC.
CStringA RebuildLine(const FileChecksum& file, const FileStamp& stamp, bool first) {
    CStringA line;
    line.Format("%s: %" PRIu64 " bytes, CRC-32C %08" PRIx32, first ? "rebuild" : "earlier rebuild", file.size,
                file.crc32c);
    CStringA stampText;
    if (stamp.known)
        stampText.Format("; as file %" PRIx64 ":%" PRIx64 " of %" PRIu64 " bytes modified at %" PRIu64, stamp.volume,
                         stamp.file, stamp.size, stamp.modified);
    return line + stampText + "\n";
}

// The stamps may be fewer than the rebuilds; an index past their end gives a stamp not known
// instead of reading outside the vector.
FileStamp StampAt(const PackRecord& record, size_t i) {
    return i < record.stamps.size() ? record.stamps[i] : FileStamp();
}

CStringA BackupLine(const BackupIdentity& backup) {
    CStringA line;
    line.Format("built from the backup: %" PRIu64 " bytes, metadata of %" PRIu32 " bytes with CRC-32C %08" PRIx32 "\n",
                backup.size, backup.metadataLength, backup.metadataCrc32c);
    return line;
}

CStringA ChecksumLine(const CStringA& body) {
    CStringA line;
    line.Format("checksum of the lines above: CRC-32C %08" PRIx32 "\n",
                Crc32cUpdate(0, body.GetString(), static_cast<size_t>(body.GetLength())));
    return line;
}

// The lines of text, each with its line end; false when the text does not end with one.
bool SplitLines(const CStringA& text, std::vector<CStringA>& lines) {
    int start = 0;
    while (start < text.GetLength()) {
        int end = text.Find('\n', start);
        if (end < 0) return false;
        // The line end stays with the line, so that joining the lines again gives exactly the
        // bytes the checksum was taken over.
        lines.push_back(text.Mid(start, end - start + 1));
        start = end + 1;
    }
    return true;
}

// A line without a stamp, as a record written where there was none (or by
// an earlier version), reads with a stamp not known.
bool ParseRebuildLine(const CStringA& line, bool first, FileChecksum& file, FileStamp& stamp) {
    uint64_t size = 0;
    unsigned crc = 0;
    const char* format = first ? "rebuild: %" SCNu64 " bytes, CRC-32C %8x; as file %" SCNx64 ":%" SCNx64
                                 " of %" SCNu64 " bytes modified at %" SCNu64
                               : "earlier rebuild: %" SCNu64 " bytes, CRC-32C %8x; as file %" SCNx64 ":%" SCNx64
                                 " of %" SCNu64 " bytes modified at %" SCNu64;
    const int fields = std::sscanf(line.GetString(), format, &size, &crc, &stamp.volume, &stamp.file, &stamp.size,
                                   &stamp.modified);
    // sscanf stops at the first mismatch: a line without a stamp gives 2 fields and a full one
    // gives 6. A count from 3 to 5 is a stamp broken off midway.
    if (fields != 2 && fields != 6) return false;
    stamp.known = fields == 6;
    file.size = size;
    file.crc32c = crc;
    // sscanf is lenient about spacing, missing leading zeros, capital hex digits and text after
    // the last field. Comparing with the line as it would be written refuses all of these.
    return RebuildLine(file, stamp, first) == line;
}

bool ParseBackupLine(const CStringA& line, BackupIdentity& backup) {
    uint64_t size = 0;
    unsigned length = 0, crc = 0;
    if (std::sscanf(line.GetString(), "built from the backup: %" SCNu64 " bytes, metadata of %u bytes with CRC-32C %8x",
                    &size, &length, &crc) != 3)
        return false;
    backup.size = size;
    backup.metadataLength = length;
    backup.metadataCrc32c = crc;
    return BackupLine(backup) == line;
}
}  // namespace

CStringA FormatPackRecord(const PackRecord& record) {
    CStringA body(kFirstLine);
    for (size_t i = 0; i < record.rebuilds.size(); ++i)
        body += RebuildLine(record.rebuilds[i], StampAt(record, i), i == 0);
    body += BackupLine(record.backup);
    return body + ChecksumLine(body);
}

bool ParsePackRecord(const CStringA& text, PackRecord& record) {
    std::vector<CStringA> lines;
    // The first line, the backup line and the checksum line are fixed, and one or two rebuild
    // lines stand between them, so 4 or 5 lines are accepted.
    if (!SplitLines(text, lines) || lines.size() < 4 || lines.size() > 3 + kMostRebuilds) return false;
    if (lines.front() != kFirstLine) return false;
    CStringA body;
    for (size_t i = 0; i + 1 < lines.size(); ++i) body += lines[i];
    // The checksum covers every line but the last and is compared before any field is parsed.
    if (ChecksumLine(body) != lines.back()) return false;
    PackRecord parsed;
    // Of 5 lines, 1 and 2 are rebuilds, 3 is the backup and 4 the checksum, so i stops at 2; of 4
    // lines it stops at 1.
    for (size_t i = 1; i + 2 < lines.size(); ++i) {
        FileChecksum file;
        FileStamp stamp;
        if (!ParseRebuildLine(lines[i], i == 1, file, stamp)) return false;
        parsed.rebuilds.push_back(file);
        parsed.stamps.push_back(stamp);
    }
    if (!ParseBackupLine(lines[lines.size() - 2], parsed.backup)) return false;
    record = parsed;
    return true;
}

bool ReadPackRecord(const char* path, PackRecord& record, CStringA& cause) {
    CFile file;
    CFileException error;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite, &error)) {
        cause = CStringA("it could not be opened: ") + FileErrorText(error);
        return false;
    }
    CStringA text;
    try {
        ULONGLONG length = file.GetLength();
        // Checked before the buffer is made, which also keeps the casts to UINT and int below from
        // cutting the length.
        if (length > kLongestRecord) {
            file.Abort();
            cause = "it is longer than any record";
            return false;
        }
        std::vector<char> bytes(static_cast<size_t>(length));
        // An empty file is not read at all; its text has no lines, so it is reported as damaged
        // further down.
        UINT read = bytes.empty() ? 0 : file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
        file.Abort();
        if (read != bytes.size()) {
            cause = "it could not be read in full";
            return false;
        }
        text = CStringA(bytes.data(), static_cast<int>(bytes.size()));
    } catch (CFileException* e) {
        cause = CStringA("it could not be read: ") + FileErrorText(*e);
        e->Delete();
        file.Abort();
        return false;
    }
    if (ParsePackRecord(text, record)) return true;
    cause = "it is damaged";
    return false;
}

bool WritePackRecord(const char* path, const char* newPath, const PackRecord& record, CStringA& cause) {
    const CStringA text = FormatPackRecord(record);
    CFile file;
    CFileException error;
    if (!file.Open(newPath, CFile::modeCreate | CFile::modeReadWrite, &error)) {
        cause = CStringA("it could not be created: ") + FileErrorText(error);
        return false;
    }
    try {
        file.Write(text.GetString(), static_cast<UINT>(text.GetLength()));
        file.Flush();
        // Closed inside the try, since closing can raise too, and before the move, which an open
        // handle could block.
        file.Close();
    } catch (CFileException* e) {
        cause = CStringA("it could not be written: ") + FileErrorText(*e);
        e->Delete();
        file.Abort();
        DeleteFileA(newPath);
        return false;
    }
    // The result is not looked at: a record that stays visible can still be read by the next pack.
    SetFileAttributesA(newPath, FILE_ATTRIBUTE_HIDDEN);
    if (MoveFileExA(newPath, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
    // The error is fetched before DeleteFileA, which could overwrite the last error code.
    cause = CStringA("it could not be put in place: ") + FileErrorText(LastFileError());
    DeleteFileA(newPath);
    return false;
}

namespace {
const uint32_t kBundleIdentityBytes = 64 * 1024;

// A bundle has no metadata in front of its objects; its header and the first
// of its stored body stand for it, with its size. False with no cause for a
// file that is no bundle.
bool IdentifyBundle(CFile& file, BackupIdentity& identity, CStringA& cause) {
    const uint64_t size = file.GetLength();
    if (!IsBundleFile(file)) return false;
    // A bundle shorter than the limit is read whole: one of 1000 bytes gets a metadataLength of
    // 1000, and one of 1 MiB gets 65536.
    std::vector<unsigned char> start(size_t(size < kBundleIdentityBytes ? size : kBundleIdentityBytes));
    if (!ReadFileAt(file, 0, uint32_t(start.size()), start.data(), cause)) return false;
    identity.size = size;
    identity.metadataLength = uint32_t(start.size());
    identity.metadataCrc32c = Crc32cUpdate(0, start.data(), start.size());
    return true;
}
}  // namespace

// The cause must be empty on entry. IdentifyBundle leaves it untouched for a file that is no
// bundle, so text left over from an earlier call would be taken for a failed read.
bool IdentifyBackup(const char* path, BackupIdentity& identity, CStringA& cause) {
    CFile file;
    CFileException error;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite, &error)) {
        cause = CStringA("it could not be opened: ") + FileErrorText(error);
        return false;
    }
    if (IdentifyBundle(file, identity, cause)) {
        file.Abort();
        return true;
    }
    // An empty cause means the file is no bundle, and it goes on to be loaded as a serialized
    // file.
    if (!cause.IsEmpty()) {
        file.Abort();
        return false;
    }
    MetadataImage image;
    bool loaded = image.Load(file, cause);
    // The image holds its own bytes, so the file can be closed before the identity is taken from
    // it.
    file.Abort();
    if (!loaded) return false;
    identity.size = image.File().FileLength();
    identity.metadataLength = image.File().DataOffset();
    identity.metadataCrc32c = Crc32cUpdate(0, image.Bytes(), identity.metadataLength);
    return true;
}
