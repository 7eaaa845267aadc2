// ostrak-bench-assets <file> <object count> <size in MiB> [shuffled|text|strings|format22]:
// writes a serialized asset file of exactly that size with that many objects
// of mixed classes and sizes, laid out as the engine writes it, for timing the
// rebuild. The file is written object by object: a file of 3 GiB needs no more
// memory than its largest object. "shuffled" then deals the objects' places
// out to the table's entries in random order: a table out of storage order.
// "text" makes object 5 a text asset named bench_5 that takes up the file but
// for 64 bytes an object around it: the rebuild's memory with one huge object.
// "strings" fills the objects of classes without a rule of their own with
// short texts between random words, one in every 24 bytes or so: the strings
// export with a PO entry for each. "format22" writes the file in format 22
// (engine 2021.3, no type trees, 64-bit offsets) instead of format 9, of
// any size up to 1 TiB.
#include "CFile.h"
#include "MetadataImage.h"
#include "ObjectClasses.h"
#include "StreamedAssetFile.h"

#include <cstdio>
#include <cstdlib>
#include <utility>
#include <stdexcept>
#include <string>
#include <vector>

namespace {
const uint32_t kMetadataFixedBytes = 20 + 8 + 4 + 4 + 4 + 4 + 4;  // header to object count, external list
const uint32_t kDataAlignment = 4096;
const int32_t kClasses[] = {1, 4, 21, 28, 48, 49, 83, 114, 128, -2, -5};
const size_t kClassCount = sizeof kClasses / sizeof kClasses[0];

class Xorshift {
public:
    explicit Xorshift(uint32_t seed) : m_state(seed) {}
    uint32_t Next() {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return m_state;
    }

private:
    uint32_t m_state;
};

uint64_t RoundUp(uint64_t value, uint64_t to) { return (value + to - 1) / to * to; }

// Sizes spread around the mean; the last object takes up what is left.
std::vector<uint32_t> ObjectSizes(uint32_t count, uint64_t dataBytes) {
    Xorshift random(0x2545F491u);
    uint64_t mean = dataBytes / count;
    std::vector<uint32_t> sizes;
    uint64_t used = 0;
    for (uint32_t i = 0; i < count; ++i) {
        uint64_t remaining = dataBytes - used;
        uint64_t left = count - i - 1;
        uint32_t size = uint32_t(mean / 4 + random.Next() % (mean * 3 / 2 + 1));
        if (size < 32) size = 32;
        if (left == 0 || RoundUp(size, 8) + 8 * left > remaining) size = uint32_t(remaining - 8 * left);
        else if (random.Next() % 4 == 0) size -= random.Next() % 8;  // some objects end off the 8-byte grid
        sizes.push_back(size);
        used += RoundUp(size, 8);
    }
    return sizes;
}

const uint32_t kBigTextIndex = 5;  // of class 49, a text asset
const uint32_t kSmallObject = 64;
const char kBigTextName[] = "bench_5";

// The text asset's own size for a text of length bytes: the name, the text
// and an empty path name, each with its length.
uint64_t TextAssetSize(uint64_t length) { return AlignedString(kBigTextName).size() + 4 + RoundUp(length, 4) + 4; }

// Small objects around one text asset that takes up the rest; the last object
// takes up what is left over.
std::vector<uint32_t> BigTextSizes(uint32_t count, uint64_t dataBytes, uint64_t& textLength) {
    uint64_t around = uint64_t(kSmallObject) * (count - 1);
    textLength = (dataBytes - around - TextAssetSize(0) - 8) & ~uint64_t(7);
    std::vector<uint32_t> sizes(count, kSmallObject);
    sizes[kBigTextIndex] = uint32_t(TextAssetSize(textLength));
    uint64_t used = 0;
    for (uint32_t i = 0; i + 1 < count; ++i) used += RoundUp(sizes[i], 8);
    sizes[count - 1] = uint32_t(dataBytes - used);
    return sizes;
}

// An object of exactly size bytes; named classes start with their name.
Bytes ObjectOfSize(int32_t typeId, uint32_t index, uint32_t size, Xorshift& random, bool strings) {
    Bytes data;
    Bytes name = AlignedString("bench_" + std::to_string(index));
    if (IsNamedClass(typeId) && name.size() <= size) data = name;
    data.reserve(size);
    const bool texts = strings && !IsNamedClass(typeId);
    // Without texts the words go in place: a file of gigabytes is written in
    // seconds, with the same bytes as word by word.
    if (!texts) {
        size_t at = data.size();
        data.resize(at + (size - at) / 4 * 4);
        for (; at + 4 <= data.size(); at += 4) {
            const uint32_t word = random.Next();
            data[at] = uint8_t(word);
            data[at + 1] = uint8_t(word >> 8);
            data[at + 2] = uint8_t(word >> 16);
            data[at + 3] = uint8_t(word >> 24);
        }
    }
    for (uint32_t n = 0; data.size() + 4 <= size; ++n) {
        Bytes text = AlignedString("Text " + std::to_string(index) + "." + std::to_string(n));
        // Past offset 24, so that no text stands where a text box is marked.
        if (texts && data.size() >= 24 && n % 2 == 0 && data.size() + text.size() <= size) AppendBytes(data, text);
        else AppendU32(data, random.Next());
    }
    while (data.size() < size) data.push_back(uint8_t(random.Next()));
    return data;
}

const char kLaterEngine[] = "2021.3.13f1";

// The types of a format-22 file: its data offset is the builder's, after a
// metadata that does not depend on the objects' sizes.
SerializedFileBuilder Format22Types() {
    SerializedFileBuilder types;
    types.FormatVersion(22).EngineVersion(kLaterEngine).TypeTrees(false);
    return types;
}

uint64_t Format22DataOffset(uint32_t count) {
    SerializedFileBuilder types = Format22Types();
    for (uint32_t i = 0; i < count; ++i) types.AddObject(kClasses[i % kClassCount], Bytes());
    return types.Build().dataOffset;
}

uint64_t WriteBenchFile(const std::string& path, uint32_t count, uint64_t dataOffset, uint64_t dataBytes,
                        bool bigText, bool strings, bool format22) {
    SerializedFileBuilder types = format22 ? Format22Types() : SerializedFileBuilder();
    if (!format22) types.DataOffset(uint32_t(dataOffset));
    StreamedAssetFile file(types);
    uint64_t textLength = 0;
    std::vector<uint32_t> sizes = bigText ? BigTextSizes(count, dataBytes, textLength) : ObjectSizes(count, dataBytes);
    for (uint32_t i = 0; i < count; ++i) file.PlanObject(kClasses[i % kClassCount], sizes[i]);
    file.Open(path);
    Xorshift random(0x9E3779B9u);
    for (uint32_t i = 0; i < count; ++i) {
        if (bigText && i == kBigTextIndex) file.WriteObject(TextAssetData(kBigTextName, std::string(textLength, 'a')));
        else file.WriteObject(ObjectOfSize(kClasses[i % kClassCount], i, sizes[i], random, strings));
    }
    return file.Close();
}
// Each entry keeps its path id and class; only where its bytes lie changes,
// which is all the rebuild's copies look at.
void ShuffleTable(const std::string& path) {
    CFile file;
    CStringA cause;
    MetadataImage metadata;
    if (!file.Open(path.c_str(), CFile::modeReadWrite) || !metadata.Load(file, cause))
        throw std::runtime_error("cannot read back " + path + ": " + cause.GetString());
    SerializedFile& table = metadata.File();
    std::vector<ObjectInfo> places;
    for (uint32_t i = 0; i < table.ObjectCount(); ++i) places.push_back(table.ReadObjectInfo(i));
    Xorshift random(0x68E31DA4u);
    for (size_t i = places.size(); i > 1; --i) std::swap(places[i - 1], places[random.Next() % i]);
    for (uint32_t i = 0; i < table.ObjectCount(); ++i) table.SetObjectPlacement(i, places[i].byteStart, places[i].byteSize);
    file.Seek(0, CFile::begin);
    file.Write(metadata.Bytes(), table.DataOffset());
    file.Close();
}
}  // namespace

int main(int argc, char* argv[]) {
    const std::string layout = argc == 5 ? argv[4] : "";
    const bool shuffled = layout == "shuffled", bigText = layout == "text", strings = layout == "strings";
    const bool format22 = layout == "format22";
    if (argc != 4 && !shuffled && !bigText && !strings && !format22) {
        std::fprintf(stderr, "usage: %s <file> <object count> <size in MiB> [shuffled|text|strings|format22]\n", argv[0]);
        return 2;
    }
    uint32_t count = uint32_t(std::strtoul(argv[2], nullptr, 10));
    uint64_t target = uint64_t(std::strtoull(argv[3], nullptr, 10)) << 20;
    uint64_t dataOffset = RoundUp(kMetadataFixedBytes + 20ull * count, kDataAlignment);
    if (format22 && count != 0) dataOffset = Format22DataOffset(count);
    uint64_t fewest = bigText ? dataOffset + kSmallObject * (count + 1ull) + TextAssetSize(0) + 8 : dataOffset + 8ull * count;
    // Only format 22's offsets reach past 4 GiB.
    const uint64_t largest = format22 ? uint64_t(1) << 40 : 0xFFFFFFFFull;
    if (count == 0 || (bigText && count <= kBigTextIndex + 1) || target <= fewest || target > largest) {
        std::fprintf(stderr, "ostrak-bench-assets: %u objects cannot make a file of %s MiB\n", count, argv[3]);
        return 2;
    }
    try {
        uint64_t size = WriteBenchFile(argv[1], count, dataOffset, target - dataOffset, bigText, strings, format22);
        if (shuffled) ShuffleTable(argv[1]);
        std::printf("%s: %u objects, %llu bytes\n", argv[1], count, static_cast<unsigned long long>(size));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ostrak-bench-assets: %s\n", e.what());
        return 1;
    }
    return 0;
}
