#pragma once
// Shared by the exporter's tests: temporary folders, whole files, objects of a
// built file, and a run of the repacker over an asset file.
#include "Exporter.h"
#include "WholeFile.h"
#include "SerializedFileBuilder.h"
#include "TempFolder.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

bool FileExistsAt(const std::string& path);
// The files directly in a folder (none where it does not exist) by name, with
// their bytes: what an export wrote there.
std::map<std::string, Bytes> FolderFiles(const std::filesystem::path& folder);

// The stored bytes of one object of a serialized file.
Bytes ObjectBytes(const Bytes& file, uint32_t index);
// Plans of a file that must parse.
std::vector<ObjectPlan> PlansOf(const Bytes& file);
// ExportAll over the file's bytes in memory.
int ExportBytes(const Bytes& file, const ExportOptions& options, ExportSink& sink, ExportReport& report);
// The repacker's pack mode over one asset file, as the command line runs it.
int PackWithRepacker(const std::string& assetPath);
// Exports the asset file into the repacker's folder for it, packs it, and
// returns the rebuilt file.
Bytes ExportAndPack(const std::string& assetPath, unsigned classes);
// Every object that the plan calls exact is byte-identical in both files, and
// every object that it calls not exact differs.
void ExpectObjectsBackWhereExact(const Bytes& original, const Bytes& rebuilt);

// An object whose aligned string fields are given raw, for layouts the
// builder's helpers do not write (non-zero padding, missing fields).
Bytes Concat(std::initializer_list<Bytes> parts);
Bytes U32(uint32_t value);
Bytes Text(const std::string& text);

// Pixel bytes that differ from one another: i * 7 + 1.
Bytes CountingBytes(size_t n);
// Every class the exporter knows, in shapes that pack back exactly and in
// shapes that do not; the comments in the source say which is which.
SerializedFileBuilder EveryClassBuilder();

// Runs ostrak-export with these arguments, as its command line does.
int RunExporterProgram(std::vector<std::string> args);
