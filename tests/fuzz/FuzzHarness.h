#pragma once
// What the fuzz targets share: how a broken promise is reported, the harness's
// own file handling, and a scratch folder removed at exit.
#include "FuzzInput.h"
#include "SerializedFileBuilder.h"

#include <filesystem>

// The pack's own output is closed while fuzzing (-close_fd_mask=3); the
// sanitizers' report channel, which libFuzzer keeps, carries the message.
[[noreturn]] void Broken(const char* promise);
inline void Expect(bool holds, const char* promise) {
    if (!holds) Broken(promise);
}
void WriteAll(const std::filesystem::path& path, const Bytes& bytes);
bool ReadAll(const std::filesystem::path& path, Bytes& bytes);
// Packs the asset file as the installer has the repacker do it; the exit code.
int Pack(const std::filesystem::path& asset);
// True when the file parses and every object of its table lies inside it.
bool IsWellFormed(Bytes bytes);
// The promises of a rebuilt file: the metadata of the original but for sizes
// and places, the objects in table order at multiples of 8, zero padding.
void CheckRebuilt(const Bytes& original, Bytes rebuilt);
// Gives files named "#<index><ending>" the name the repacker looks up for the
// object at that table position (see FuzzHarness.cpp).
void ResolveNamedFiles(FuzzInput& input);
// A fresh game folder under work: the asset file "resources.assets" and, when
// the input has files, its replacement folder with them. Returns the asset file.
std::filesystem::path LayOutGame(const std::filesystem::path& work, const FuzzInput& input);
// A new folder under /dev/shm (or the temporary folder), removed at exit.
std::filesystem::path MakeWorkFolder(const char* prefix);
