#include "BundleImage.h"

#include <algorithm>
#include <cstring>

namespace {
class ViewSource : public ByteSource {
public:
    ViewSource(const ImageView& view, uint64_t from) : m_view(view), m_at(from) {}
    bool Read(unsigned char* to, size_t want, size_t& got, CStringA&) override {
        got = size_t(std::min<uint64_t>(want, m_view.Size() - m_at));
        std::memcpy(to, m_view.At(m_at), got);
        m_at += got;
        return true;
    }

private:
    const ImageView& m_view;
    uint64_t m_at;
};

}  // namespace

bool ReadBundleImage(const ImageView& file, uint64_t bodyLimit, BundleImage& bundle, CStringA& reason) {
    if (!ReadBundleHeader(file, file.Size(), bundle.header, reason)) return false;
    uint64_t bodySize = BundleBodySize(bundle.header);
    if (bodySize > bodyLimit) {
        reason.Format("the bundle's body of %llu bytes is larger than the %llu this reading allows",
                      static_cast<unsigned long long>(bodySize), static_cast<unsigned long long>(bodyLimit));
        return false;
    }
    bundle.body.clear();
    bundle.body.reserve(size_t(bodySize));
    ViewSource stored(file, bundle.header.headerSize);
    VectorSink sink(bundle.body);
    if (!DecodeBundleBody(bundle.header, stored, sink, reason)) return false;
    ImageView body(bundle.body.data(), bundle.body.size());
    return ReadBundleDirectory(body, body.Size(), bundle.entries, reason);
}
