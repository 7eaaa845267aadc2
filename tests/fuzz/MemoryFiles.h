#pragma once
// An in-memory file system behind the interfaces the rebuild uses: the look-ups
// of its replacement folder (FileLookup) and its file objects (CFile). The
// fuzzer's in-memory target runs the rebuild on it, without a real file.
#include "Bytes.h"
#include "CFile.h"
#include "FileSystem.h"

#include <map>
#include <set>
#include <string>

class MemoryFolder : public FileLookup {
public:
    std::map<std::string, Bytes> files;  // by path, as the rebuild names them
    std::set<std::string> folders;       // by path, without a trailing separator

    bool FolderExists(const char* path) const override;
    bool FileExists(const char* path) const override { return files.count(path) != 0; }
};

// A file object over one of the folder's files. Opening for reading needs the
// file; creating makes it or empties it. A failed Read, Write or Seek raises
// CFileException*, as the disk's file object does.
class MemoryFile : public CFile {
public:
    explicit MemoryFile(MemoryFolder& folder) : m_folder(folder) {}
    ~MemoryFile() override { Abort(); }

    BOOL Open(const char* fileName, UINT openFlags, CFileException* error = nullptr) override;
    UINT Read(void* buffer, UINT count) override;
    void Write(const void* buffer, UINT count) override;
    ULONGLONG Seek(LONGLONG offset, UINT from) override;
    ULONGLONG GetLength() const override;
    void Close() override { Abort(); }
    void Abort() override { m_bytes = nullptr; }

    bool IsOpenInMemory() const { return m_bytes != nullptr; }

private:
    Bytes& Opened() const;

    MemoryFolder& m_folder;
    Bytes* m_bytes = nullptr;
    bool m_writable = false;
    uint64_t m_position = 0;
};
