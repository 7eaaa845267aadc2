/*
 * Gives a packing test its own working folder with a patch copy it may damage, runs the pack
 * command in the test's own process, and reads or rewrites little-endian fields in program images.
 * SetUp fills the paths that PackInto turns into arguments; Run returns the exit code and leaves
 * the captured streams in out and err. Header lookups return offsets into a byte vector, which the
 * number helpers then read or change.
 */
#include "PackFixture.h"

#include "PackCommands.h"
#include "PeImage.h"

#include <filesystem>
#include <sstream>

namespace fs = std::filesystem;

void PackTest::SetUp() {
    scratch.reset(new TempFolder("qimbal-pack"));
    work = scratch->Path();
    patch = work + "/patch";
    fs::copy(OSTRAK_PATCH_DATA, patch, fs::copy_options::recursive);
    installer = Fixture("installer.exe");
    repacker = work + "/Ostrak.exe";
    fs::copy_file(Fixture("console.exe"), repacker);
    fs::create_directory(work + "/out");
    output = work + "/out/Qimbal.exe";
}

void PackTest::TearDown() { scratch.reset(); }

std::string PackTest::Fixture(const char* name) const { return std::string(OSTRAK_PACK_FIXTURES) + "/" + name; }

int PackTest::Run(const std::vector<std::string>& args) {
    std::ostringstream outStream, errStream;
    std::vector<fs::path> paths(args.begin(), args.end());
    int code = RunQimbalPack(paths, outStream, errStream);
    // Both strings are replaced, so after several runs they hold only the last run's messages.
    out = outStream.str();
    err = errStream.str();
    return code;
}

int PackTest::PackInto(const std::string& target) {
    return Run({patch, "-o", target, "--installer", installer, "--repacker", repacker});
}

std::vector<FlatResource> FlattenResources(const ResourceNode& root) {
    std::vector<FlatResource> flat;
    for (const ResourceNode& type : root.children)
        for (const ResourceNode& name : type.children)
            for (const ResourceNode& language : name.children)
                flat.push_back({type.id, name.id, language.id, language.data, language.codePage});
    return flat;
}

std::vector<FlatResource> ProgramResources(const std::string& path) {
    PeImage image;
    ResourceNode root;
    std::string error;
    if (!image.Read(ReadFileBytes(path), error) || !ReadResourceTree(image, root, error)) {
        // This records a failure without stopping the test, so the caller goes on with an empty
        // list.
        ADD_FAILURE() << path << ": " << error;
        return {};
    }
    return FlattenResources(root);
}

uint32_t GetU32(const Bytes& bytes, size_t at) {
    return uint32_t(bytes.at(at)) | uint32_t(bytes.at(at + 1)) << 8 | uint32_t(bytes.at(at + 2)) << 16 |
           uint32_t(bytes.at(at + 3)) << 24;
}

void PutU16(Bytes& bytes, size_t at, uint16_t value) {
    bytes.at(at) = uint8_t(value);
    bytes.at(at + 1) = uint8_t(value >> 8);
}

void PutU32(Bytes& bytes, size_t at, uint32_t value) {
    PutU16(bytes, at, uint16_t(value));
    PutU16(bytes, at + 2, uint16_t(value >> 16));
}

size_t PeHeaderAt(const Bytes& program) { return GetU32(program, 0x3C); }

size_t SectionHeaderAt(const Bytes& program, const std::string& name) {
    size_t pe = PeHeaderAt(program);
    size_t count = program.at(pe + 6) | program.at(pe + 7) << 8;
    size_t optionalSize = program.at(pe + 20) | program.at(pe + 21) << 8;
    // The section table follows the 4-byte signature, the 20-byte file header (24 together) and an
    // optional header whose length is stored at pe + 20.
    size_t table = pe + 24 + optionalSize;
    for (size_t i = 0; i < count; ++i) {
        size_t at = table + i * 40;
        std::string stored(program.begin() + long(at), program.begin() + long(at) + 8);
        // Names shorter than eight bytes are padded with zeros. An eight-byte name has no zero, so
        // find gives npos and substr keeps it whole.
        if (stored.substr(0, stored.find('\0')) == name) return at;
    }
    ADD_FAILURE() << "no section " << name;
    return 0;
}
