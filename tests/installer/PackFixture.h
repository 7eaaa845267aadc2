#pragma once
// What qimbal-pack's tests share: a scratch folder with a copy of the sample
// patch data, the programs linked for packing (pack/), a run of the command
// with its output captured, and edits of a program's headers that make the
// programs the tool must refuse.
#include "Noise.h"
#include "ResourceTree.h"
#include "TempFolder.h"
#include "WholeFile.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class PackTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs qimbal-pack with args; its standard output and error land in out and err.
    int Run(const std::vector<std::string>& args);
    // Packs the patch folder into output with the fixture installer and repacker.
    int PackInto(const std::string& output);

    std::string Fixture(const char* name) const;

    std::unique_ptr<TempFolder> scratch;
    std::string work;       // the scratch folder's path
    std::string patch;      // a copy of the sample patch data
    std::string installer;  // the installer fixture, its resources those of the installer's test build
    std::string repacker;   // a 32-bit console program
    std::string output;     // where the new installer goes
    std::string out, err;
};

// A resource as the tests compare them: type, name and language, data and code page.
struct FlatResource {
    ResourceId type, name, language;
    Bytes data;
    uint32_t codePage = 0;
};
std::vector<FlatResource> FlattenResources(const ResourceNode& root);
// The resources of the program at path, read with qimbal-pack's reader.
std::vector<FlatResource> ProgramResources(const std::string& path);

// The offset of the PE header's signature in program bytes.
size_t PeHeaderAt(const Bytes& program);
// The offset of the section header named name; fails the test when there is none.
size_t SectionHeaderAt(const Bytes& program, const std::string& name);
void PutU16(Bytes& bytes, size_t at, uint16_t value);
void PutU32(Bytes& bytes, size_t at, uint32_t value);
uint32_t GetU32(const Bytes& bytes, size_t at);
