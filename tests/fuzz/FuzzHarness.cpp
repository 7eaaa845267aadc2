/*
 * Reports broken promises, lays out scratch game folders, runs the repacker inside the process,
 * and checks what it wrote against the file it started from. A target makes its work folder once;
 * then for each input it can resolve the "#" names, lay the game out, pack, and read the result
 * back. Names must be resolved before the layout, since the layout uses them as file names on
 * disk. A failure of the harness's own file handling ends in the same abort as a broken promise.
 */
#include "FuzzHarness.h"

#include "AssetPacker.h"
#include "SerializedFile.h"
#include "TempFolder.h"
#include "WholeFile.h"

#include <sanitizer/common_interface_defs.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {
// At namespace scope because the exit handler is a plain function pointer, so its lambda can
// capture nothing.
TempFolder* g_workFolder = nullptr;
}

void Broken(const char* promise) {
    std::string summary = std::string("broken promise: ") + promise;
    __sanitizer_report_error_summary(summary.c_str());
    // An abort, not an error return, makes libFuzzer treat the run as a crash and keep the input.
    std::abort();
}

void WriteAll(const fs::path& path, const Bytes& bytes) {
    CStringA cause;
    if (!WriteWholeFile(path.string().c_str(), bytes, cause)) Broken("the harness could write its files");
}

bool ReadAll(const fs::path& path, Bytes& bytes) {
    CStringA cause;
    return ReadWholeFile(path.string().c_str(), bytes, cause);
}

fs::path LayOutGame(const fs::path& work, const FuzzInput& input) {
    const fs::path game = work / "game";
    std::error_code ignored;
    // Whatever the last input left, such as a backup or replacement files, must not reach this
    // run.
    fs::remove_all(game, ignored);
    fs::create_directory(game);
    const fs::path asset = game / "resources.assets";
    const fs::path unpak = game / "resources.assets_unpak";
    WriteAll(asset, input.asset);
    if (!input.files.empty()) fs::create_directory(unpak);
    for (const auto& file : input.files) WriteAll(unpak / file.first, file.second);
    return asset;
}

fs::path MakeWorkFolder(const char* prefix) {
    std::error_code ignored;
    try {
        g_workFolder = new TempFolder(prefix, fs::is_directory("/dev/shm", ignored) ? "/dev/shm" : "");
    } catch (const std::exception&) {
        Broken("the harness could make its folder");
    }
    std::atexit([] { delete g_workFolder; });
    return g_workFolder->Path();
}

int Pack(const fs::path& asset) {
    // Named strings, because argv needs writable characters that outlive the packer's constructor.
    std::string program = "ostrak", mode = "-in", file = asset.string();
    char* argv[] = {&program[0], &mode[0], &file[0], nullptr};
    CAssetPacker packer(3, argv);
    return packer.ExitCode();
}

bool IsWellFormed(Bytes bytes) {
    SerializedFile file(ImageView(bytes.data(), bytes.size()));
    if (!file.Parse()) return false;
    for (uint32_t i = 0; i < file.ObjectCount(); ++i)
        if (!file.ObjectInFile(file.ReadObjectInfo(i))) return false;
    return true;
}

// Compares in three steps: the header fields, then each byte before the data offset, then the
// objects and their padding. The first step comes first because the later ones index both files by
// offsets it has shown to be equal.
void CheckRebuilt(const Bytes& original, Bytes rebuilt) {
    Bytes copy = original;
    SerializedFile before(ImageView(copy.data(), copy.size()));
    Expect(before.Parse(), "only a file that parses packs");
    SerializedFile after(ImageView(rebuilt.data(), rebuilt.size()));
    Expect(after.Parse(), "the rebuilt file parses");
    Expect(after.Header().fileSize == rebuilt.size(), "fileSize is the rebuilt file's size");
    Expect(after.DataOffset() == before.DataOffset() && after.TableOffset() == before.TableOffset() &&
               after.ObjectCount() == before.ObjectCount(),
           "the metadata keeps its shape");

    // What the rebuild may write in front of the objects lies where the
    // file's format puts it: the header's sizes, each entry's start and size.
    const SerializedFormat& format = after.Format();
    const uint32_t dataOffset = after.DataOffset();
    // Widened before multiplying, so that a large table cannot wrap around 32 bits.
    const uint64_t tableEnd = after.TableOffset() + uint64_t(after.EntryStride()) * after.ObjectCount();
    for (uint32_t at = 0; at < dataOffset; ++at) {
        bool placeField = false;
        if (at >= after.TableOffset() && at < tableEnd) {
            uint32_t inEntry = (at - after.TableOffset()) % after.EntryStride();
            // Exempts the bytes from the start field through the four of the size field, in each
            // entry.
            placeField = inEntry >= format.StartOffsetInEntry() && inEntry < format.SizeOffsetInEntry() + 4;
        }
        const uint32_t fileSizeAt = format.wideHeader ? 24 : 4, fileSizeEnd = format.wideHeader ? 32 : 8;
        if (at >= fileSizeAt && at < fileSizeEnd) placeField = true;
        if (!placeField) Expect(rebuilt[at] == original[at], "metadata is written back byte for byte");
    }

    // The objects go out in table order (format 9) or in the backup's data
    // order (the later formats), at multiples of 8 (16 for engine 6000).
    std::vector<uint32_t> order(after.ObjectCount());
    for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    if (format.keepsDataOrder)
        std::stable_sort(order.begin(), order.end(), [&before](uint32_t x, uint32_t y) {
            // Sorted by the original's starts, as the rebuilt ones are under test; the stable sort
            // leaves equal starts in table order.
            return before.ReadObjectInfo(x).byteStart < before.ReadObjectInfo(y).byteStart;
        });
    const uint32_t alignment = format.keepsDataOrder ? ObjectAlignmentOfEngine(after.EngineVersion()) : 8;
    uint64_t next = 0;
    for (uint32_t step = 0; step < order.size(); ++step) {
        ObjectInfo info = after.ReadObjectInfo(order[step]);
        Expect(info.byteStart == next, "objects follow in their order at multiples of 8");
        uint64_t end = next + info.byteSize;
        const bool last = step + 1 == order.size();
        // With alignment 8, an object of 13 bytes at 0 ends at 13 and the next starts at (13 + 7)
        // / 8 * 8 = 16, so bytes 13 to 15 must be zero. As an unpadded last object it leaves next
        // at 13.
        next = last && !format.padsLastObject ? end : (end + alignment - 1) / alignment * alignment;
        // Must precede the padding loop, which reads the rebuilt file up to next.
        Expect(dataOffset + next <= rebuilt.size(), "objects lie inside the rebuilt file");
        for (uint64_t pad = end; pad < next; ++pad) Expect(rebuilt[dataOffset + pad] == 0, "padding is zero bytes");
    }
    // With no objects next is still 0, so the file must end at its data offset.
    Expect(dataOffset + next == rebuilt.size(), "the file ends at its last object, rounded up where the format pads it");
}

// A file named "#<index><ending>" takes the name the repacker would look up for
// the object at that table position: "<index>_<stored name><ending>", the name
// read as the object's first aligned string. Random bytes would hardly ever
// spell an object's name; this way the named rules see replacements often.
void ResolveNamedFiles(FuzzInput& input) {
    Bytes copy = input.asset;
    SerializedFile file(ImageView(copy.data(), copy.size()));
    bool parsed = file.Parse();
    for (auto& entry : input.files) {
        std::string& name = entry.first;
        if (name[0] != '#') continue;
        // For "#12.dds" digits becomes 3: the index is 12 and the ending ".dds", so a stored name
        // "Logo" gives "12_Logo.dds".
        size_t digits = name.find_first_not_of("0123456789", 1);
        if (digits == std::string::npos) digits = name.size();
        // A "#" without digits, or an asset that does not parse, leaves the name as given.
        if (digits == 1 || !parsed) continue;
        uint32_t index = static_cast<uint32_t>(std::strtoul(name.c_str() + 1, nullptr, 10));
        if (index >= file.ObjectCount()) continue;
        uint64_t start = uint64_t(file.DataOffset()) + file.ReadObjectInfo(index).byteStart;
        uint32_t length = 0;
        if (!file.Image().ReadU32LE(start, length)) continue;
        // The length was read from the four bytes at start, so this cannot go below zero; a length
        // beyond the file is then cut to what is left.
        uint64_t available = copy.size() - (start + 4);
        std::string stored(reinterpret_cast<const char*>(copy.data() + start + 4), size_t(length < available ? length : available));
        // A slash would point into another folder, and a zero byte would end the path early.
        if (stored.find('/') != std::string::npos || stored.find('\0') != std::string::npos) continue;
        name = std::to_string(index) + "_" + stored + name.substr(digits);
        if (name.size() > 255) name = "too-long";
    }
}
