/*
 * Writes and reads the text record that ties each exported file to the object it came from, and
 * tells whether that object is still the same. RecordExportedFiles takes the table index from each
 * file name, has DescribeStoredObject checksum that object's bytes, and files the result under the
 * name; WriteExportRecord then puts the map on disk. Later ReadExportRecord gives the map back,
 * and a caller describes the object at the recorded index afresh and passes both descriptions to
 * SameObject.
 */
#include "ExportRecord.h"

#include "FileApi.h"
#include "FileReadAt.h"
#include "FileSystem.h"
#include "WholeFile.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>

const char kExportRecordName[] = "exported-objects.txt";

namespace {
const char kHeading[] = "# the objects the files of this folder were exported from: file, index, path id, size, CRC-32C";
const uint32_t kPiece = 64 * 1024;

// "<file>\t<index>\t<path id>\t<size>\t<crc>": the name may hold anything but
// a tab or a line end, so the numbers are read from the right.
bool ParseLine(const std::string& line, std::string& file, ExportedObject& object) {
    // Found from the last tab to the first, each search starting just before the tab found last.
    // In "12_name.xml", 12, -7, 300, 0a1b2c3d joined by tabs, tabs[0] ends as 11, the name's
    // length. A tab at position 0 refuses the line: the name would be empty or a column missing.
    size_t tabs[4];
    size_t end = line.size();
    for (int i = 3; i >= 0; --i) {
        const size_t at = end == 0 ? std::string::npos : line.rfind('\t', end - 1);
        if (at == std::string::npos || at == 0) return false;
        tabs[i] = end = at;
    }
    file = line.substr(0, tabs[0]);
    unsigned long index, size, crc;
    long pathId;
    char rest;
    const std::string numbers = line.substr(tabs[0] + 1);
    // The closing %c must find nothing: a character after the checksum makes the result 5, a
    // column that is no number makes it less than 4, and both refuse the line.
    if (std::sscanf(numbers.c_str(), "%lu\t%ld\t%lu\t%lx%c", &index, &pathId, &size, &crc, &rest) != 4) return false;
    object.index = uint32_t(index);
    object.pathId = int32_t(pathId);
    object.stored.size = size;
    object.stored.crc32c = uint32_t(crc);
    return true;
}
}  // namespace

bool ReadExportRecord(const CStringA& folder, ExportRecord& record, CStringA& cause) {
    record.clear();
    const CStringA path = folder + kExportRecordName;
    if (!PathExists(path)) return true;
    Bytes bytes;
    if (!ReadWholeFile(path, bytes, cause)) return false;
    std::istringstream lines(std::string(bytes.begin(), bytes.end()));
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        // The bytes are split at '\n' alone, so a record saved with Windows line ends still
        // carries a '\r' here, which would count as a character after the checksum.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        std::string file;
        ExportedObject object;
        if (!ParseLine(line, file, object)) {
            cause.Format("%s: line %d does not read as a file and its object", path.GetString(), number);
            return false;
        }
        // A name listed twice keeps its last line. After a failure the record still holds the
        // lines before the bad one.
        record[file] = object;
    }
    return true;
}

bool WriteExportRecord(const CStringA& folder, const ExportRecord& record, CStringA& cause) {
    std::string text = std::string(kHeading) + "\n";
    for (const auto& entry : record) {
        // The longest line needs 55 bytes: four tabs, 10 digits of index, 11 characters of path
        // id, 20 of size, 8 of checksum, the line end and the terminator.
        char numbers[80];
        std::snprintf(numbers, sizeof numbers, "\t%u\t%d\t%llu\t%08x\n", static_cast<unsigned>(entry.second.index),
                      static_cast<int>(entry.second.pathId),
                      static_cast<unsigned long long>(entry.second.stored.size),
                      static_cast<unsigned>(entry.second.stored.crc32c));
        text += entry.first + numbers;
    }
    const CStringA path = folder + kExportRecordName, written = path + "_new";
    if (!WriteWholeFile(written, Bytes(text.begin(), text.end()), cause)) return false;
    if (MoveFileExA(written, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
    // The error is read before DeleteFileA, which may set another. The former record, if there was
    // one, still stands under its own name.
    cause = path + ": it could not take its name: " + FileErrorText(LastFileError());
    DeleteFileA(written);
    return false;
}

bool DescribeStoredObject(CFile& file, const SerializedFile& parsed, uint32_t index, ExportedObject& object,
                          CStringA& cause) {
    if (index >= parsed.ObjectCount()) {
        cause.Format("the file has no object %u", static_cast<unsigned>(index));
        return false;
    }
    const ObjectInfo info = parsed.ReadObjectInfo(index);
    if (!parsed.ObjectInFile(info)) {
        cause.Format("object %u lies outside the file", static_cast<unsigned>(index));
        return false;
    }
    object.index = index;
    object.pathId = info.pathId;
    std::vector<unsigned char> piece(kPiece);
    Crc32c sum;
    for (uint64_t at = 0; at < info.byteSize;) {
        // An object of 150,000 bytes is read as 65,536, 65,536 and 18,928, so the buffer stays at
        // one piece however large the object is.
        const uint32_t n = uint32_t(std::min<uint64_t>(kPiece, info.byteSize - at));
        if (!ReadFileAt(file, parsed.ObjectOffset(info) + at, n, piece.data(), cause)) return false;
        sum.Add(piece.data(), n);
        at += n;
    }
    object.stored.size = sum.Length();
    object.stored.crc32c = sum.Value();
    return true;
}

// The indexes themselves are not compared: now must be described at recorded.index. The path id
// goes first, since another object at that index makes a comparison of bytes pointless. When only
// the checksum differs, the message shows the same size twice.
bool SameObject(const ExportedObject& recorded, const ExportedObject& now, CStringA& difference) {
    if (recorded.pathId != now.pathId)
        difference.Format("another object (path id %d, not %d) is at index %u now", static_cast<int>(now.pathId),
                          static_cast<int>(recorded.pathId), static_cast<unsigned>(now.index));
    else if (recorded.stored != now.stored)
        difference.Format("object %u (path id %d) has changed since the file was exported from it (%llu bytes then, "
                          "%llu now)",
                          static_cast<unsigned>(now.index), static_cast<int>(now.pathId),
                          static_cast<unsigned long long>(recorded.stored.size),
                          static_cast<unsigned long long>(now.stored.size));
    else
        return true;
    return false;
}

bool IndexOfFileName(const CStringA& fileName, uint32_t& index) {
    const char* name = fileName.GetString();
    char* end = nullptr;
    // strtoul would accept leading blanks or a sign, so the first character must be a digit.
    // "12_name.xml" then stops at '_' and gives 12, while "12.xml" is refused; index is set only
    // on success.
    if (name[0] < '0' || name[0] > '9') return false;
    unsigned long value = std::strtoul(name, &end, 10);
    if (*end != '_' || value > UINT32_MAX) return false;
    index = uint32_t(value);
    return true;
}

// Adds to the record without clearing it: entries under other names stay, and one under the same
// name is replaced. A failure leaves the objects described before it in the record.
bool RecordExportedFiles(CFile& file, const SerializedFile& parsed, const std::vector<CStringA>& names,
                         ExportRecord& record, CStringA& cause) {
    for (const CStringA& name : names) {
        uint32_t index;
        if (!IndexOfFileName(name, index)) continue;
        ExportedObject object;
        if (!DescribeStoredObject(file, parsed, index, object, cause)) return false;
        record[name.GetString()] = object;
    }
    return true;
}
