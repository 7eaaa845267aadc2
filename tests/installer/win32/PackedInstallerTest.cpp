// The shipped Qimbal.exe, made by the native qimbal-pack from the program the
// build links, as Windows itself reads it: every resource but the payload as
// linked, the payload the patch data's archive, a header checksum the
// platform agrees with; and the Windows qimbal-pack makes the same bytes.
#include "PackCommands.h"
#include "PayloadWriter.h"
#include "WholeFile.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <imagehlp.h>

#include <map>
#include <sstream>
#include <tuple>

namespace {
typedef std::vector<uint8_t> Bytes;
typedef std::tuple<std::wstring, std::wstring, WORD> ResourceKey;  // type, name, language
typedef std::map<ResourceKey, Bytes> Resources;

// Integer ids become text such as "#132", so that numbered and named resources share one key type.
// The test must come first: an integer id is no pointer, and reading it as a string would fault.
std::wstring IdText(LPCWSTR id) { return IS_INTRESOURCE(id) ? L"#" + std::to_wstring(ULONG_PTR(id)) : id; }

// Stores one resource's bytes in the map that param points to. A resource that cannot be loaded
// still gets its key, with empty bytes, so it counts in the size and shows up in the comparison.
BOOL CALLBACK OnLanguage(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language, LONG_PTR param) {
    Resources& resources = *reinterpret_cast<Resources*>(param);
    HRSRC found = ::FindResourceExW(module, type, name, language);
    HGLOBAL loaded = found ? ::LoadResource(module, found) : nullptr;
    const uint8_t* bytes = loaded ? static_cast<const uint8_t*>(::LockResource(loaded)) : nullptr;
    Bytes data;
    if (bytes) data.assign(bytes, bytes + ::SizeofResource(module, found));
    resources[ResourceKey(IdText(type), IdText(name), language)] = data;
    return TRUE;
}

BOOL CALLBACK OnName(HMODULE module, LPCWSTR type, LPWSTR name, LONG_PTR param) {
    ::EnumResourceLanguagesW(module, type, name, OnLanguage, param);
    return TRUE;
}

BOOL CALLBACK OnType(HMODULE module, LPWSTR type, LONG_PTR param) {
    ::EnumResourceNamesW(module, type, OnName, param);
    return TRUE;
}

// Walks types, then names, then languages, handing the map's address down through each callback's
// param. The file is mapped as data, so none of its code runs. The bytes are copied into the map,
// which therefore outlives FreeLibrary.
Resources ReadResources(const wchar_t* path) {
    Resources resources;
    HMODULE module = ::LoadLibraryExW(path, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    EXPECT_NE(module, nullptr) << "cannot load the resources of the program";
    if (!module) return resources;
    ::EnumResourceTypesW(module, OnType, reinterpret_cast<LONG_PTR>(&resources));
    ::FreeLibrary(module);
    return resources;
}

Bytes FileBytes(const std::filesystem::path& path) {
    Bytes bytes;
    std::string error;
    EXPECT_TRUE(ReadWholeFile(path, bytes, error)) << error;
    return bytes;
}

// Has to be spelled as IdText spells it: the type is a string, the name an integer id.
const ResourceKey kPayload(L"DAT", L"#132", 2052);

TEST(PackedInstallerTest, WindowsReadsEveryResourceButThePayloadAsLinked) {
    Resources linked = ReadResources(QIMBAL_UNPACKED), packed = ReadResources(QIMBAL_PACKED);
    // Equal sizes, together with every linked key being found below, also rule out a resource that
    // was added.
    ASSERT_EQ(linked.size(), packed.size());
    // Two programs that failed to load would both give empty maps and compare equal.
    ASSERT_GT(linked.size(), 10u);  // dialog, bitmap, icons, manifest, version, payload
    for (const auto& entry : linked) {
        auto other = packed.find(entry.first);
        ASSERT_NE(other, packed.end()) << "a resource is gone";
        if (entry.first != kPayload) {
            EXPECT_TRUE(entry.second == other->second) << "a resource changed";
        }
    }
    Bytes archive;
    std::string error;
    ASSERT_TRUE(BuildPayload(PayloadSources{QIMBAL_PATCH_DATA, OSTRAK_EXE}, archive, error)) << error;
    EXPECT_TRUE(packed[kPayload] == archive);
}

TEST(PackedInstallerTest, HeaderChecksumIsThePlatforms) {
    DWORD stored = 0, computed = 0;
    ASSERT_EQ(::MapFileAndCheckSumW(QIMBAL_PACKED, &stored, &computed), DWORD(CHECKSUM_SUCCESS));
    // Two zeros would agree as well, so the header must really carry a checksum.
    EXPECT_NE(stored, 0u);
    EXPECT_EQ(stored, computed);
}

TEST(PackedInstallerTest, WindowsQimbalPackMakesTheSameBytesAsTheBuild) {
    std::filesystem::path output = std::filesystem::path(PACK_WORK) / "Qimbal.exe";
    std::filesystem::create_directories(PACK_WORK);
    // An output left by an earlier run must not stand in for this one's.
    std::filesystem::remove(output);
    std::ostringstream out, err;
    ASSERT_EQ(RunQimbalPack({QIMBAL_PATCH_DATA, "-o", output, "--installer", QIMBAL_UNPACKED, "--repacker", OSTRAK_EXE},
                            out, err),
              0)
        << err.str();
    // Compared as a plain bool, so a mismatch does not print the contents of both files.
    EXPECT_TRUE(FileBytes(output) == FileBytes(QIMBAL_PACKED));
}
}  // namespace
