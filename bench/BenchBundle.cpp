// ostrak-bench-bundle <serialized file> <bundle> <body>: wraps a large
// serialized file in a compressed bundle through the product's writer, and
// writes the bundle's uncompressed body beside it for xz to compress.
#include "BundleWriter.h"
#include "FileReadAt.h"

#include <cstdio>

namespace {
// Passes the bundle writer's output to a C stream in the order it comes. It does not own the
// stream: WriteKind opens and closes it.
class FileSink : public ByteSink {
public:
    explicit FileSink(std::FILE* file) : m_file(file) {}
    bool Write(const unsigned char* data, size_t size, CStringA& reason) override {
        if (std::fwrite(data, 1, size, m_file) == size) return true;
        reason = "write failed";
        return false;
    }

private:
    std::FILE* m_file;
};

// Serves the input as the bundle's single inner file, which is why the file index is ignored. It
// keeps a reference, so the CFile must outlive it.
class OneFile : public BundleInnerFiles {
public:
    explicit OneFile(CFile& file) : m_file(file) {}
    bool Read(size_t, uint64_t offset, uint32_t length, unsigned char* to, CStringA& reason) override {
        return ReadFileAt(m_file, offset, length, to, reason);
    }

private:
    CFile& m_file;
};

// The same body as a plain bundle's, whose header is cut off afterwards.
bool WriteKind(BundleKind kind, CFile& input, const std::vector<BundleEntry>& entries, const char* path) {
    BundleHeader like;
    like.kind = kind;
    like.format = kBundleFormat;
    like.playerVersion = "3.x.x";
    like.engineVersion = "3.5.0f5";
    like.headerSize = 60;
    like.levelsBeforeStreaming = 1;
    like.levels.resize(1);
    // Takes the first entry's offset, so the entries must be laid out before this function is
    // called, and there must be at least one.
    like.directorySize = entries[0].offset;
    std::FILE* out = std::fopen(path, "wb");
    if (!out) return false;
    FileSink sink(out);
    OneFile file(input);
    std::vector<unsigned char> header;
    CStringA reason;
    bool ok = WriteBundle(like, kDefaultLzmaProperties, entries, file, sink, header, reason);
    // The header is known only once WriteBundle has returned, when the stream stands behind what
    // the sink wrote; hence the seek back to the start.
    ok = ok && std::fseek(out, 0, SEEK_SET) == 0 && std::fwrite(header.data(), 1, header.size(), out) == header.size();
    // fclose comes first so that the stream is closed whatever failed before. It also writes out
    // buffered bytes, so its failure makes the whole result false.
    ok = std::fclose(out) == 0 && ok;
    if (!ok) std::fprintf(stderr, "ostrak-bench-bundle: %s: %s\n", path, reason.GetString());
    return ok;
}
}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: ostrak-bench-bundle <serialized file> <bundle> <body>\n");
        return 2;
    }
    CFile input;
    if (!input.Open(argv[1], CFile::modeRead)) {
        std::fprintf(stderr, "ostrak-bench-bundle: cannot open %s\n", argv[1]);
        return 1;
    }
    std::vector<BundleEntry> entries(1);
    entries[0].name = "CAB-bench";
    entries[0].size = uint32_t(input.GetLength());
    LayOutBundleEntries(entries, 32);
    // The Web kind goes to the bundle's path and the Raw kind to the body's, from the same
    // entries; the second is not tried when the first fails.
    if (!WriteKind(BundleKind::Web, input, entries, argv[2]) || !WriteKind(BundleKind::Raw, input, entries, argv[3]))
        return 1;
    return 0;
}
