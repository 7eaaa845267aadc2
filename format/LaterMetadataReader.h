#pragma once
// The metadata of the formats 14 to 22, read field by field in the file's own
// byte order as the file's format description lays it out. Every refusal
// names the field and why: "type 3's tree runs past the end of the metadata".
#include "SerializedFile.h"

class LaterMetadataReader {
public:
    explicit LaterMetadataReader(SerializedFile& file);

    // Fills the file's type list, table place, script types and externals.
    bool Read();
    // One object entry at that offset, already known to lie inside the table.
    static ObjectInfo ReadEntry(const SerializedFile& file, uint64_t at);

private:
    bool ReadHead();
    bool ReadTypes();
    bool ReadType(uint32_t index, bool referenceForm, SerializedType& type);
    bool ReadTree(const CStringA& field, SerializedType& type);
    bool ReadObjectTable();
    bool CheckEntries();
    bool ReadScriptTypes();
    bool ReadExternals();
    bool ReadReferenceTypes();
    bool ReadUserInformation();

    bool Skip(uint64_t length, const CStringA& field);
    bool Align4(const CStringA& field);
    bool ReadNul(const CStringA& field, CStringA& out);
    template <typename T> bool ReadValue(const CStringA& field, T& value);
    bool RunsPast(const CStringA& field);
    bool Refuse(const CStringA& reason);

    SerializedFile& m_file;
    const SerializedFormat& m_format;
    bool m_big;
    uint64_t m_at;
    uint64_t m_end;  // of the metadata, as far as the image holds it
};
