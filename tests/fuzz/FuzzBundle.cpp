// libFuzzer target: the bundle container's reader over arbitrary bytes, which
// are the bundle itself. Besides the sanitizers' findings, a broken promise is
// a finding too:
//   - a refusal names its reason;
//   - a bundle that reads has a body of exactly the size its level table
//     gives, every directory entry lies after the directory and inside the
//     body, and a plain bundle's body is its stored bytes unchanged.
#include "BundleImage.h"
#include "FuzzHarness.h"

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
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Bytes copy(data, data + size);
    ImageView file(copy.data(), copy.size());
    BundleImage bundle;
    CStringA reason;
    if (ReadBundleImage(file, kBodyLimit, bundle, reason))
        CheckRead(file, bundle);
    else
        Expect(!reason.IsEmpty(), "a refusal names its reason");
    return 0;
}
