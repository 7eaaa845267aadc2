#pragma once
// One rebuild of an asset file from its backup: the walk over the object table,
// the sub-steps every replacement rule is built from, and the rules themselves;
// run dry, the same walk tells a recorder what it would write (the check).
#include "BackupReader.h"
#include "CFile.h"
#include "CString.h"
#include "Crc32c.h"
#include "Failure.h"
#include "FileSystem.h"
#include "MetadataImage.h"
#include "ObjectClasses.h"
#include "OutputWriter.h"
#include "SerializedFile.h"
#include "TextObjectFields.h"
#include "TextureTreeFields.h"
#include "WriteBack.h"

#include <cstdint>
#include <memory>
#include <vector>

// The loaded text-box file: its bytes after the first three, and a cursor.
struct TextBoxSource {
    bool present = false;
    std::vector<unsigned char> bytes;
    size_t cursor = 0;
};

// Unchanged objects that follow each other in the backup as they will in the
// rebuilt file, padding included, waiting to be copied as one span.
struct PendingCopy {
    uint64_t start = 0;  // backup offset
    uint64_t length = 0;
    uint64_t End() const { return start + length; }
};

struct RepackState {
    MetadataImage metadata;  // the backup's header and metadata; the objects stay on disk
    uint64_t outputOffset = 0;
    PendingCopy pending;
    // The table indices in the order the objects go out: the table's for
    // format 9, the backup's data order for the later formats, which keep it.
    std::vector<uint32_t> order;
    uint32_t objectAlignment = 8;  // 16 for engine 6000's files
    unsigned char zeroBlock[20] = {};  // zero from the start; nothing writes to it
    TextBoxSource textBox;
    CStringA folder;  // the replacement folder, ending with a separator
    bool folderPresent = false;
    uint32_t index = 0;  // the object the walk is at
    uint32_t step = 0;   // its place in the order
};

// One object as the walk hands it to its rule. The rule reads the stored
// object only through its view, never the rest of the backup. The view holds
// only the stored bytes that the rule has loaded so far, from the first on.
struct ObjectContext {
    uint32_t index = 0;
    ObjectInfo info{};
    uint64_t objectStart = 0;                  // backup offset of the stored bytes
    std::vector<unsigned char> loaded;         // the first stored bytes, as far as loaded
    ImageView object;                          // over loaded
    const ObjectClass* objectClass = nullptr;  // from the one table of classes
    CStringA name;                             // for the named classes, once read
    uint64_t outputStart = 0;
    uint32_t newSize = 0;
    bool unchanged = false;  // the rule copied the stored bytes
};

// A replacement file read whole.
struct LoadedFile {
    std::unique_ptr<unsigned char[]> bytes;
    uint32_t length = 0;
};

// Told after each object of a rebuild: the program shows a percentage on the
// console, the tests and the fuzzer whatever they need.
class RepackProgress {
public:
    virtual ~RepackProgress() {}
    virtual void ObjectDone(uint32_t done, uint32_t total) = 0;
};

// Where the rebuild's files are: the replacement folder it reads, and the
// paths that its failures name.
struct RepackPaths {
    CStringA backup;
    CStringA asset;
    CStringA unpakFolder;  // ends with a separator
};

class WalkRecorder;

class RepackWalk {
public:
    // Replacement files are looked up through files and read through replacement.
    RepackWalk(CFile& backup, CFile& asset, CFile& replacement, const RepackPaths& paths, const FileLookup& files,
               RepackProgress& progress);
    // The dry run: the same walk and rules, told to recorder; asset is never
    // touched and nothing is written.
    RepackWalk(CFile& backup, CFile& asset, CFile& replacement, const RepackPaths& paths, const FileLookup& files,
               RepackProgress& progress, WalkRecorder& recorder);

    // 0 when the asset file was completely rebuilt, nonzero when the pack failed.
    int Run();
    // Why the last run failed: the file, by its role and path, and the cause.
    const Failure& Failed() const { return m_failure; }
    // After a run that rebuilt the file: its size and checksum.
    const FileChecksum& Written() const { return m_written; }
    // After a run: whether any object took a replacement; a walk that
    // replaced nothing wrote the backup's objects again, only laid out anew.
    bool ReplacedAny() const { return m_replacedAny; }

private:
    typedef bool (RepackWalk::*Rule)(ObjectContext& ctx);

    bool ReadBackup();
    bool SeekToDataArea();
    bool WalkObjects();
    bool StartObject(uint32_t index, ObjectContext& ctx);
    bool MayBeReplaced(const ObjectContext& ctx) const;
    bool FinishFile();
    static Rule RuleFor(ObjectKind kind);

    // Sub-steps shared by the rules. A false result means the pack fails.
    // Loads the object's first length stored bytes (all of them if it has
    // fewer) into ctx.object.
    bool LoadStoredBytes(ObjectContext& ctx, uint64_t length);
    // fits: whether the name field fits in the object; false when it cannot be read.
    bool ReadObjectName(ObjectContext& ctx, uint32_t& nameFieldSize, bool& fits);
    // The object's own file, "<index>_<name><ending>", in the replacement folder.
    bool FindNamedReplacement(const ObjectContext& ctx, CStringA& path) const;
    bool FindReplacement(const CStringA& fileName, CStringA& path) const;
    // Opens a replacement or text-box file and takes its length: false, with
    // the reason, when it cannot be opened or is 4 GiB or larger.
    bool OpenReplacement(const CStringA& path, FileRole role, uint32_t& length);
    bool LoadReplacement(const CStringA& path, LoadedFile& loaded);
    // LoadReplacement of the object's own file, which the dry run records.
    bool LoadObjectReplacement(const ObjectContext& ctx, const CStringA& path, LoadedFile& loaded);
    // Every write first copies the pending unchanged objects, whose bytes
    // come before it: that copy reads the backup and may fail.
    bool WriteOutput(const void* bytes, uint32_t n);
    // written: the aligned string's whole size, which may exceed 32 bits.
    bool WriteAlignedString(const void* bytes, uint32_t n, uint64_t& written);
    bool CopyObjectUnchanged(ObjectContext& ctx);
    bool CopyPending();
    bool CopyThroughWindow();
    // Writes what the window holds of the pending copy, which keeps the rest.
    void WriteHeldPending();
    // The walk's reads of the backup, through the window.
    bool ReadBackupBytes(uint64_t offset, uint32_t length, unsigned char* out);
    bool FailBackupRead();
    bool RoomInFileFor(uint64_t bytes);
    bool CommitObject(ObjectContext& ctx, uint64_t newSize);
    bool PadObject(uint32_t size);
    void OrderObjects();
    // Whether the next object in the order is stored right after the pending
    // copy and its padding, so that a window read from the copy on serves it too.
    bool NextObjectContinuesRun(uint32_t padding) const;
    static const uint32_t kSmallCopy = 16u << 10;
    bool CopySmallPending(const PendingCopy& copy);
    // Starts the disk's work on what is written, every so often.
    void StartWriteBackAsItGrows();

    // Writes length stored bytes of the object from its offset on, a part at a time.
    bool WriteStoredBytes(const ObjectContext& ctx, uint32_t offset, uint32_t length);
    // A text object's two lengths, read from the backup as they are needed;
    // a failed read fails the pack.
    class StoredLengthsInBackup : public StoredLengths {
    public:
        StoredLengthsInBackup(RepackWalk& walk, const ObjectContext& ctx) : m_walk(walk), m_ctx(ctx) {}
        bool ReadU32(uint64_t offset, uint32_t& value) override;
        bool Failed() const { return m_failed; }

    private:
        RepackWalk& m_walk;
        const ObjectContext& m_ctx;
        bool m_failed = false;
    };

    // The rules, one per group of classes.
    bool ReplaceTextObject(ObjectContext& ctx);
    bool ReplaceFontObject(ObjectContext& ctx);
    bool ReplaceTexture(ObjectContext& ctx);
    bool ReplaceWholeObject(ObjectContext& ctx);
    bool ReplaceTextBox(ObjectContext& ctx);
    bool LoadTextBoxSource();
    void ReleaseTextBoxSource();

    // The backup and the asset file are named by their role alone.
    bool Fail(FileRole role, const CStringA& cause);
    bool Fail(FileRole role, const CStringA& cause, const CStringA& path);
    // The cause from a file object's exception, which is released.
    bool Fail(FileRole role, const char* what, CFileException* error, const CStringA& path);

    CFile& m_backupFile;
    CFile& m_assetFile;
    CFile& m_replacementFile;
    const FileLookup& m_files;
    RepackProgress& m_progress;
    WalkRecorder* m_recorder = nullptr;  // set for the dry run only
    OutputWriter m_output;
    BackupReader m_backup;
    RepackState m_state;
    RepackPaths m_paths;
    Failure m_failure;
    WriteBack m_writeBack;
    uint64_t m_writeBackStartedAt = 0;  // the output offset at the last start
    FileChecksum m_written;
    bool m_replacedAny = false;
    std::unique_ptr<TextureFieldRows> m_textureRows;  // once the walk meets a texture
};
