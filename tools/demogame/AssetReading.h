#pragma once
// Reading the demo game's files back, for the checks and the report: whole
// files, the objects of a serialized file, and the aligned strings inside them.
#include "WholeFile.h"
#include "SerializedFile.h"
#include "SerializedFileBuilder.h"

#include <memory>
#include <string>

// A parsed copy of a serialized file; Parse() failures throw with the reason.
class ParsedAssets {
public:
    explicit ParsedAssets(const Bytes& bytes);

    uint32_t Count() const { return m_file->ObjectCount(); }
    ObjectInfo Info(uint32_t index) const { return m_file->ReadObjectInfo(index); }
    Bytes Object(uint32_t index) const;
    const SerializedFile& File() const { return *m_file; }

private:
    Bytes m_bytes;
    std::unique_ptr<SerializedFile> m_file;
};

// The aligned string at offset in an object; offset moves past it.
std::string AlignedStringAt(const Bytes& object, size_t& offset);
std::string ObjectName(const Bytes& object);
