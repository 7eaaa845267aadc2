#pragma once
// The record that the export leaves in a replacement folder: for each file it
// wrote, the object it made the file from, by table index, path id and the
// size and CRC-32C of the object's stored bytes. An object that the game has
// changed since (an update) no longer matches: the check, the patch maker and
// the strings apply say so, naming the object, before a translator's edit
// made from the old object goes over the new one.
#include "CFile.h"
#include "CString.h"
#include "Crc32c.h"
#include "SerializedFile.h"

#include <map>
#include <string>
#include <vector>

// Its name in the replacement folder: no object's file has a name like it,
// and the repacker passes over it as over any file no object asks for.
extern const char kExportRecordName[];

struct ExportedObject {
    uint32_t index = 0;
    int32_t pathId = 0;
    FileChecksum stored;  // of the object's stored bytes
};

// By the name of the file made from the object.
typedef std::map<std::string, ExportedObject> ExportRecord;

// The record of folder (ending with a separator); a folder without one has
// an empty record. False, with the cause, for one that does not read.
bool ReadExportRecord(const CStringA& folder, ExportRecord& record, CStringA& cause);
// Writes it under a second name, then moves that over the record in one step.
bool WriteExportRecord(const CStringA& folder, const ExportRecord& record, CStringA& cause);

// The object as it is stored in file now.
bool DescribeStoredObject(CFile& file, const SerializedFile& parsed, uint32_t index, ExportedObject& object,
                          CStringA& cause);
// Whether the object at its index is still the one the file was made from;
// what differs, in words, when not.
bool SameObject(const ExportedObject& recorded, const ExportedObject& now, CStringA& difference);

// The table index that begins a replacement file's name ("12_name.xml" is
// object 12's); false for a name that begins with none, as the text-box file's.
bool IndexOfFileName(const CStringA& fileName, uint32_t& index);

// Puts into record the objects the named files were made from, as file
// stores them now; names of no object's file are passed over.
bool RecordExportedFiles(CFile& file, const SerializedFile& parsed, const std::vector<CStringA>& names,
                         ExportRecord& record, CStringA& cause);
