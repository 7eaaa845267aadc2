#pragma once
// Writes a serialized asset file that is too large to hold in memory. The
// objects' types and sizes are planned first, because the object table in
// front of the data area holds them; then each object's bytes go out in table
// order, in pieces of any size, and the file ends as the engine ends it
// (objects at multiples of 8, or 16 for engine 6000; format 9 rounds the last
// one up, the later formats end at it). The metadata is the
// serialized-file builder's, so its layout is written in one place only.
//
// A failure ends the run: every call throws std::runtime_error naming the
// file and the cause.
#include "SerializedFileBuilder.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class StreamedAssetFile {
public:
    // The types, engine version and data offset come from the builder; it
    // must hold no objects of its own.
    explicit StreamedAssetFile(const SerializedFileBuilder& types);
    ~StreamedAssetFile();
    StreamedAssetFile(const StreamedAssetFile&) = delete;
    StreamedAssetFile& operator=(const StreamedAssetFile&) = delete;

    // Before Open: the next table entry. Path ids count from 1 in table order.
    void PlanObject(int32_t typeId, uint32_t size);
    uint32_t PlannedCount() const { return uint32_t(m_sizes.size()); }

    // Creates the file and writes the header and metadata.
    void Open(const std::string& path);
    // Bytes of the current object; it may come in any number of pieces.
    void Write(const void* bytes, size_t n);
    // The current object is complete: its padding follows.
    void EndObject();
    // A whole object in one piece.
    void WriteObject(const Bytes& bytes);
    // After the last object: flushes and closes. Returns the file's size.
    uint64_t Close();

private:
    void Put(const void* bytes, size_t n);
    [[noreturn]] void Fail(const std::string& cause) const;

    SerializedFileBuilder m_builder;
    std::vector<uint32_t> m_sizes;
    std::string m_path;
    std::FILE* m_file = nullptr;
    uint64_t m_fileSize = 0;
    uint32_t m_alignment = 8;
    bool m_padsLastObject = true;
    size_t m_current = 0;      // the object being written
    uint64_t m_written = 0;    // of the current object
};
