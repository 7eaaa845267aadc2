/*
 * Wraps one serialized file in a web bundle held in memory. WriteWebBundle describes the bundle
 * and its single entry, and the shared bundle writer pulls the file through one small adapter and
 * pushes its output through another. Problems come out as exceptions.
 */
#include "WebBundle.h"

#include "BundleWriter.h"

#include <algorithm>
#include <stdexcept>

const char kWebBundleSignature[] = "UnityWeb";
const char kWebBundlePlayerVersion[] = "3.x.x";
const char kWebBundleEngineVersion[] = "3.5.0f5";

namespace {
size_t RoundUp(size_t value, size_t to) { return (value + to - 1) / to * to; }

uint32_t Check32(uint64_t value, const char* what) {
    if (value > 0xFFFFFFFFull) throw std::runtime_error(std::string(what) + " does not fit in 32 bits");
    return uint32_t(value);
}

// The directory padded up to the file: file count, then the name, offset and size.
uint32_t FileOffset(const std::string& name) {
    // A 36-character name gives 4 + 36 + 1 + 8 = 49, rounded up to 64.
    return Check32(RoundUp(4 + name.size() + 1 + 8, kWebBundleFileAlignment), "bundle file offset");
}

// Ignores the file index, as there is one entry, and keeps a reference, so the bytes must outlive
// it.
class OneFile : public BundleInnerFiles {
public:
    explicit OneFile(const Bytes& bytes) : m_bytes(bytes) {}
    bool Read(size_t, uint64_t offset, uint32_t length, unsigned char* to, CStringA&) override {
        std::copy(m_bytes.begin() + offset, m_bytes.begin() + offset + length, to);
        return true;
    }

private:
    const Bytes& m_bytes;
};

class BytesSink : public ByteSink {
public:
    explicit BytesSink(Bytes& out) : m_out(out) {}
    bool Write(const unsigned char* data, size_t size, CStringA&) override {
        m_out.insert(m_out.end(), data, data + size);
        return true;
    }

private:
    Bytes& m_out;
};
}  // namespace

// The product's own writer, with the fields of a bundle the engine's 3.5 writes.
Bytes WriteWebBundle(const std::string& name, const Bytes& serializedFile) {
    // The entry name below is taken as a C string and would stop at the NUL, while FileOffset
    // counts the full length.
    if (name.find('\0') != std::string::npos) throw std::runtime_error("bundle file name holds a NUL byte");
    BundleHeader like;
    like.kind = BundleKind::Web;
    like.format = kWebBundleFormat;
    like.playerVersion = kWebBundlePlayerVersion;
    like.engineVersion = kWebBundleEngineVersion;
    like.headerSize = kWebBundleHeaderSize;
    like.levelsBeforeStreaming = 1;
    like.levels.resize(1);
    like.directorySize = FileOffset(name);  // the directory with its padding
    std::vector<BundleEntry> entries(1);
    entries[0].name = CStringA(name.c_str());
    entries[0].size = Check32(serializedFile.size(), "bundle file size");
    LayOutBundleEntries(entries, FileOffset(name));

    Bytes out;
    BytesSink sink(out);
    OneFile file(serializedFile);
    std::vector<unsigned char> header;
    CStringA reason;
    if (!WriteBundle(like, kDefaultLzmaProperties, entries, file, sink, header, reason))
        throw std::runtime_error(std::string("web bundle: ") + reason.GetString());
    // The header comes back separately and is laid over the first bytes of the output, which must
    // already have room for it.
    std::copy(header.begin(), header.end(), out.begin());
    return out;
}
