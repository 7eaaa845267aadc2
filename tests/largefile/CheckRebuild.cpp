/*
 * Compares a rebuilt asset file with its backup and with the plan of replacements, reading both
 * files from disk. Objects are walked by index while a running offset predicts where each must
 * start. The sizes gathered on the way are then applied to a copy of the backup's metadata, which
 * must match the front of the rebuilt file. Faults are printed as they are found; a file that does
 * not open or a differing object count ends the check at once, while a fault in one object lets
 * the others still be checked.
 */
#include "CheckRebuild.h"

#include "FileReadAt.h"
#include "MetadataImage.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {
// Copied objects are compared in pieces of 1 MiB, so two buffers of this size serve an object of
// any length.
const uint32_t kPiece = 1u << 20;

// The next multiple of 8, or the value itself when it is one: 13 gives 20 / 8 * 8 = 16, and 16
// gives 23 / 8 * 8 = 16.
uint64_t RoundUp8(uint64_t value) { return (value + 7) / 8 * 8; }

// One of the two files, open, with its metadata parsed.
class CheckedFile {
public:
    explicit CheckedFile(const std::string& path) : m_path(path) {}

    // Run() calls this on both files before it uses File() or Front(), which hand out what Load
    // read.
    bool Open() {
        CFileException error;
        CStringA cause;
        if (!m_file.Open(m_path.c_str(), CFile::modeRead | CFile::shareDenyNone, &error))
            return Fault("it cannot be opened: " + std::string(FileErrorText(error).GetString()));
        if (!m_metadata.Load(m_file, cause)) return Fault(cause.GetString());
        return true;
    }
    SerializedFile& File() { return m_metadata.File(); }
    const unsigned char* Front() const { return m_metadata.Bytes(); }
    const std::string& Path() const { return m_path; }
    // Hands the cause back instead of printing it, so that the caller can add the object's index;
    // the path in front tells which of the two files failed.
    bool Read(uint64_t offset, uint32_t length, unsigned char* out, std::string& cause) {
        CStringA why;
        if (ReadFileAt(m_file, offset, length, out, why)) return true;
        cause = m_path + ": " + why.GetString();
        return false;
    }
    bool Fault(const std::string& what) {
        std::printf("FAULT: %s: %s\n", m_path.c_str(), what.c_str());
        return false;
    }

private:
    std::string m_path;
    CFile m_file;
    MetadataImage m_metadata;
};

class RebuildCheck {
public:
    RebuildCheck(const LargeAssetPlan& plan, const std::string& backup, const std::string& rebuilt)
        : m_plan(plan), m_backup(backup), m_rebuilt(rebuilt), m_a(kPiece), m_b(kPiece) {}

    bool Run() {
        if (!m_backup.Open() || !m_rebuilt.Open()) return false;
        uint32_t count = uint32_t(m_plan.objects.size());
        // One index serves the plan and both files below, so the three counts must agree before
        // any object is looked up.
        if (m_backup.File().ObjectCount() != count || m_rebuilt.File().ObjectCount() != count) {
            std::printf("FAULT: %u objects planned; the backup has %u, the rebuilt file %u\n", count,
                        m_backup.File().ObjectCount(), m_rebuilt.File().ObjectCount());
            return false;
        }
        bool ok = true;
        uint64_t start = 0;
        std::vector<uint32_t> sizes;
        for (uint32_t i = 0; i < count; ++i) {
            // The call stands left of && so that it runs even after an earlier fault; the other
            // way round, the first fault would skip all later checks.
            ok = CheckObject(i, start) && ok;
            // The size comes from the rebuilt file itself, so an object of the wrong size is
            // reported once and the next is expected right behind it. Sizes 13 and 8 give starts 0
            // and 16 and an end of 24, with a gap from 13 to 16.
            uint32_t size = m_rebuilt.File().ReadObjectInfo(i).byteSize;
            sizes.push_back(size);
            ok = CheckGap(i, start + size, RoundUp8(start + size)) && ok;
            start = RoundUp8(start + size);
        }
        ok = CheckMetadata(sizes, start) && ok;
        if (ok) std::printf("all %u objects as expected, %u of them replaced\n", count, ReplacedCount());
        return ok;
    }

private:
    uint32_t ReplacedCount() const {
        uint32_t n = 0;
        for (const PlannedObject& o : m_plan.objects) n += o.IsReplaced() ? 1 : 0;
        return n;
    }

    bool Fault(uint32_t index, const std::string& what) {
        std::printf("FAULT: object %u: %s\n", index, what.c_str());
        return false;
    }

    bool CheckObject(uint32_t index, uint64_t expectedStart) {
        const ObjectInfo stored = m_backup.File().ReadObjectInfo(index);
        const ObjectInfo now = m_rebuilt.File().ReadObjectInfo(index);
        const PlannedObject& planned = m_plan.objects[index];
        // Both values count from the data offset, not from the start of the file.
        if (now.byteStart != expectedStart)
            return Fault(index, "starts at " + std::to_string(now.byteStart) + ", expected " + std::to_string(expectedStart));
        // A replaced object is held against the plan's bytes, any other against the backup's
        // object of the same index.
        if (planned.IsReplaced()) return CheckReplaced(index, now, planned.rebuilt);
        if (now.byteSize != stored.byteSize)
            return Fault(index, "size " + std::to_string(now.byteSize) + ", the backup's is " + std::to_string(stored.byteSize));
        return CheckCopied(index, stored, now);
    }

    bool CheckReplaced(uint32_t index, const ObjectInfo& now, const Bytes& expected) {
        if (now.byteSize != expected.size())
            return Fault(index, "size " + std::to_string(now.byteSize) + ", expected the new " + std::to_string(expected.size()));
        Bytes bytes(expected.size());
        std::string cause;
        // An empty replacement has nothing to read and passes on its size alone.
        if (!bytes.empty() && !m_rebuilt.Read(m_rebuilt.File().ObjectOffset(now), uint32_t(bytes.size()), bytes.data(), cause))
            return Fault(index, cause);
        if (bytes != expected) return Fault(index, "does not hold the replacement's contents");
        return true;
    }

    bool CheckCopied(uint32_t index, const ObjectInfo& stored, const ObjectInfo& now) {
        std::string cause;
        // An object of 2,500,000 bytes takes two full pieces and one of 402,848; an empty one
        // takes none and passes. The counter has 64 bits because the last step for an object just
        // under 4 GiB would wrap a 32-bit one back to 0.
        for (uint64_t done = 0; done < stored.byteSize; done += kPiece) {
            uint32_t n = stored.byteSize - done < kPiece ? uint32_t(stored.byteSize - done) : kPiece;
            if (!m_backup.Read(m_backup.File().ObjectOffset(stored) + done, n, m_a.data(), cause) ||
                !m_rebuilt.Read(m_rebuilt.File().ObjectOffset(now) + done, n, m_b.data(), cause))
                return Fault(index, cause);
            if (std::memcmp(m_a.data(), m_b.data(), n) != 0)
                return Fault(index, "differs from the backup's object at its byte " + std::to_string(done) + " or after");
        }
        return true;
    }

    // The bytes between the end of object index and the next multiple of 8.
    bool CheckGap(uint32_t index, uint64_t from, uint64_t to) {
        if (from == to) return true;
        // Eight bytes are enough, as the caller rounds the end up to the next multiple of 8 and
        // the gap is at most 7 long.
        unsigned char gap[8];
        std::string cause;
        if (!m_rebuilt.Read(m_rebuilt.File().DataOffset() + from, uint32_t(to - from), gap, cause))
            return Fault(index, "the padding after it: " + cause);
        for (uint64_t i = 0; i < to - from; ++i)
            if (gap[i] != 0) return Fault(index, "the padding after it is not zero");
        return true;
    }

    // The backup's metadata with the new places and sizes set must be the
    // rebuilt file's, byte for byte; the file ends where its header says.
    bool CheckMetadata(const std::vector<uint32_t>& sizes, uint64_t end) {
        SerializedFile& before = m_backup.File();
        SerializedFile& after = m_rebuilt.File();
        // The end passed in is already rounded up, so the padding after the last object counts
        // towards the file's length.
        uint64_t fileSize = uint64_t(before.DataOffset()) + end;
        // Comes before the comparison below, which takes the backup's data offset as the length
        // for both files.
        if (after.DataOffset() != before.DataOffset())
            return m_rebuilt.Fault("data offset " + std::to_string(after.DataOffset()) + ", the backup's is " +
                                   std::to_string(before.DataOffset()));
        if (after.FileLength() != fileSize)
            return m_rebuilt.Fault("is " + std::to_string(after.FileLength()) + " bytes, expected " + std::to_string(fileSize));
        Bytes expected(m_backup.Front(), m_backup.Front() + before.DataOffset());
        // The model works on the bytes of expected in place: what is set through it below is what
        // the comparison then sees.
        SerializedFile model(ImageView(expected.data(), expected.size()), fileSize);
        model.Parse();
        uint64_t start = 0;
        // Repeats the placing rule of Run() from the sizes alone, so the starts written here do
        // not depend on those the rebuilt file records.
        for (uint32_t i = 0; i < sizes.size(); ++i) {
            model.SetObjectPlacement(i, uint32_t(start), sizes[i]);
            start = RoundUp8(start + sizes[i]);
        }
        model.SetFileSize(uint32_t(fileSize));
        if (std::memcmp(expected.data(), m_rebuilt.Front(), expected.size()) != 0)
            return m_rebuilt.Fault("its header or metadata differ from the backup's beyond the places, sizes and file size");
        return true;
    }

    // Held by reference, so the plan must outlive the check; CheckRebuild() uses the object only
    // within its own call.
    const LargeAssetPlan& m_plan;
    CheckedFile m_backup;
    CheckedFile m_rebuilt;
    // One piece of each file, allocated once and overwritten by CheckCopied() for each piece it
    // compares.
    Bytes m_a, m_b;
};
}  // namespace

bool CheckRebuild(const LargeAssetPlan& plan, const std::string& backup, const std::string& rebuilt) {
    return RebuildCheck(plan, backup, rebuilt).Run();
}
