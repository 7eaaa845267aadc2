// The streamed writer must give the very bytes the serialized-file builder
// gives for the same objects, however the objects' bytes are cut into pieces:
// the large-file tests and the benchmark trust it with files no test can
// build in memory.
#include "StreamedAssetFile.h"
#include "TempFolder.h"
#include "WholeFile.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {
struct Case {
    const char* name;
    std::vector<uint32_t> sizes;
    size_t piece;  // bytes per Write; 0: each object in one piece
};

// Neighbouring bytes differ by 7 and neighbouring objects by 31, so shifted or swapped pieces
// show: object 0 begins 1, 8, 15 and object 1 begins 32, 39, 46.
Bytes ObjectBytes(size_t index, uint32_t size) {
    Bytes out(size);
    for (uint32_t i = 0; i < size; ++i) out[i] = uint8_t(index * 31 + i * 7 + 1);
    return out;
}

SerializedFileBuilder Types() {
    SerializedFileBuilder types;
    types.AddSimpleType(49, "TextAsset", 4).AddSimpleType(83, "AudioClip", 3);
    return types;
}

Bytes Streamed(const Case& c, const std::string& path) {
    StreamedAssetFile file(Types());
    // Types alternate by index, 49 first; Built must follow the same rule or the comparison means
    // nothing.
    for (size_t i = 0; i < c.sizes.size(); ++i) file.PlanObject(i % 2 ? 83 : 49, c.sizes[i]);
    file.Open(path);
    for (size_t i = 0; i < c.sizes.size(); ++i) {
        Bytes bytes = ObjectBytes(i, c.sizes[i]);
        // One step past the end gives a single Write for the whole object. An empty object gets no
        // Write, only EndObject.
        size_t piece = c.piece ? c.piece : bytes.size() + 1;
        // With pieces of 3, an object of 29 bytes takes nine full writes and one of 2.
        for (size_t at = 0; at < bytes.size(); at += piece)
            file.Write(bytes.data() + at, bytes.size() - at < piece ? bytes.size() - at : piece);
        file.EndObject();
    }
    uint64_t size = file.Close();
    Bytes written = ReadFileBytes(path);
    EXPECT_EQ(size, written.size());
    return written;
}

Bytes Built(const Case& c) {
    SerializedFileBuilder builder = Types();
    for (size_t i = 0; i < c.sizes.size(); ++i) builder.AddObject(i % 2 ? 83 : 49, ObjectBytes(i, c.sizes[i]));
    return builder.Build().bytes;
}

TEST(StreamedAssetFile, WritesWhatTheBuilderBuilds) {
    // The large object takes 16 writes of 65536 bytes and one of 3.
    const Case cases[] = {
        {"no objects", {}, 0},
        {"sizes on and off the 8-byte grid", {16, 13, 1, 8, 7}, 0},
        {"empty objects between others", {0, 5, 0, 0, 24}, 0},
        {"objects in pieces of 3 bytes", {40, 29, 3}, 3},
        {"objects larger than the write buffer", {(1u << 20) + 3, 5000}, 65536},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The path is reused, so a case shorter than the one before also checks that Open drops
        // the old contents.
        EXPECT_EQ(Streamed(c, folder.File("streamed.assets")), Built(c));
    }
}

TEST(StreamedAssetFile, RefusesObjectsThatDoNotMatchThePlan) {
    TempFolder folder;
    StreamedAssetFile longer(Types());
    longer.PlanObject(49, 4);
    longer.Open(folder.File("longer.assets"));
    // The fifth byte exceeds the planned 4, and Write itself must refuse it.
    EXPECT_THROW(longer.Write("12345", 5), std::logic_error);

    StreamedAssetFile shorter(Types());
    shorter.PlanObject(49, 4);
    shorter.PlanObject(49, 4);
    shorter.Open(folder.File("shorter.assets"));
    shorter.Write("123", 3);
    // Only 3 of 4 bytes came, which shows first when the object is ended.
    EXPECT_THROW(shorter.EndObject(), std::logic_error);

    StreamedAssetFile unfinished(Types());
    unfinished.PlanObject(49, 4);
    unfinished.Open(folder.File("unfinished.assets"));
    // The planned object was never written.
    EXPECT_THROW(unfinished.Close(), std::logic_error);
}

TEST(StreamedAssetFile, RefusesAFileOf4GiB) {
    TempFolder folder;
    StreamedAssetFile file(Types());
    // This size alone is 16 bytes short of 4 GiB; with the next the sum is 240 bytes past it. Open
    // must refuse from the plan, before any data is written.
    file.PlanObject(83, 0xFFFFFFF0u);
    file.PlanObject(83, 0x100u);
    EXPECT_THROW(file.Open(folder.File("huge.assets")), std::runtime_error);
}
}  // namespace
