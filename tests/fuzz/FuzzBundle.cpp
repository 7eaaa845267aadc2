// libFuzzer target: the bundle containers' readers over arbitrary bytes,
// which are the bundle itself, read by the family its first bytes name.
// Besides the sanitizers' findings, a broken promise is a finding too:
//   - a refusal names its reason;
//   - a web bundle that reads has a body of exactly the size its level table
//     gives, every directory entry lies after the directory and inside the
//     body, and a plain bundle's body is its stored bytes unchanged; its
//     directory read alone (the body decoded only that far) gives the same
//     names, and a refusal of it names its reason;
//   - a UnityFS bundle that reads has data of exactly its blocks' sizes,
//     every node inside it, and each plain block's data stored unchanged.
#include "BundleImage.h"
#include "FuzzHarness.h"
#include "InnerFileContainer.h"
#include "MemoryFiles.h"
#include "UnityFsReader.h"

#include <cstring>

namespace {
// Small inputs can decode to large bodies; a bound keeps each run quick.
const uint64_t kBodyLimit = 4u << 20;

void CheckRead(const ImageView& file, BundleImage& bundle) {
    Expect(bundle.body.size() == BundleBodySize(bundle.header), "the body has the size of its level table");
    for (const BundleEntry& entry : bundle.entries)
        Expect(uint64_t(entry.offset) + entry.size <= bundle.body.size() && entry.offset >= 4,
               "every entry lies inside the body");
    if (bundle.header.kind == BundleKind::Raw) {
        Expect(file.Size() - bundle.header.headerSize == bundle.body.size(), "a plain body is stored whole");
        Expect(std::memcmp(file.At(bundle.header.headerSize), bundle.body.data(), bundle.body.size()) == 0,
               "a plain body is stored unchanged");
    }
}
// The names from the directory alone, over the same bytes as a file.
void CheckNamesAlone(const Bytes& bytes, const BundleImage* bundle) {
    MemoryFolder folder;
    folder.files["bundle"] = bytes;
    MemoryFile file(folder);
    if (!file.Open("bundle", CFile::modeRead)) return;
    std::unique_ptr<InnerFileContainer> container = ContainerFor(file);
    if (!container) return;
    std::vector<CStringA> names;
    CStringA reason;
    const bool read = container->ReadInnerNames(file, names, reason);
    Expect(read || !reason.IsEmpty(), "a refusal of the directory names its reason");
    if (!bundle) return;
    Expect(read && names.size() == bundle->entries.size(), "the directory alone reads as the whole bundle's");
    for (size_t i = 0; read && i < names.size() && i < bundle->entries.size(); ++i)
        Expect(names[i] == bundle->entries[i].name, "the directory alone names the whole bundle's files");
}

void CheckUnityFs(const ImageView& file, const UnityFsBundle& bundle, const std::vector<unsigned char>& data) {
    Expect(data.size() == UnityFsDataSize(bundle.info), "the data has its blocks' sizes");
    for (const UnityFsNode& node : bundle.info.nodes)
        Expect(node.offset <= data.size() && node.size <= data.size() - node.offset, "every node lies inside the data");
    uint64_t stored = bundle.placement.dataOffset, at = 0;
    for (const UnityFsBlock& block : bundle.info.blocks) {
        if (block.Compression() == BlockCompression::None)
            Expect(block.storedSize == block.size && std::memcmp(file.At(stored), data.data() + at, block.size) == 0,
                   "a plain block is stored unchanged");
        stored += block.storedSize;
        at += block.size;
    }
    Expect(stored == bundle.placement.dataEnd && bundle.placement.dataEnd <= file.Size(), "the blocks fill the data");
}

void ReadUnityFs(const ImageView& file) {
    UnityFsBundle bundle;
    std::vector<unsigned char> data;
    CStringA reason;
    if (ReadUnityFsImage(file, kBodyLimit, bundle, data, reason))
        CheckUnityFs(file, bundle, data);
    else
        Expect(!reason.IsEmpty(), "a refusal names its reason");
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Bytes copy(data, data + size);
    ImageView file(copy.data(), copy.size());
    if (LooksLikeUnityFs(file)) {
        ReadUnityFs(file);
        return 0;
    }
    BundleImage bundle;
    CStringA reason;
    const bool read = ReadBundleImage(file, kBodyLimit, bundle, reason);
    if (read)
        CheckRead(file, bundle);
    else
        Expect(!reason.IsEmpty(), "a refusal names its reason");
    CheckNamesAlone(copy, read ? &bundle : nullptr);
    return 0;
}
