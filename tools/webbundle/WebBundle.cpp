#include "WebBundle.h"

#include "LzmaAlone.h"

#include <stdexcept>

const char kWebBundleSignature[] = "UnityWeb";
const char kWebBundlePlayerVersion[] = "3.x.x";
const char kWebBundleEngineVersion[] = "3.5.0f5";

namespace {
void PutBE(Bytes& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}
void PutCString(Bytes& out, const std::string& s) {
    out.insert(out.end(), s.begin(), s.end());
    out.push_back(0);
}
size_t RoundUp(size_t value, size_t to) { return (value + to - 1) / to * to; }

uint32_t Check32(uint64_t value, const char* what) {
    if (value > 0xFFFFFFFFull) throw std::runtime_error(std::string(what) + " does not fit in 32 bits");
    return uint32_t(value);
}

// The directory padded up to the file: file count, then the name, offset and size.
uint32_t FileOffset(const std::string& name) {
    return Check32(RoundUp(4 + name.size() + 1 + 8, kWebBundleFileAlignment), "bundle file offset");
}

Bytes Body(const std::string& name, const Bytes& serializedFile) {
    if (name.find('\0') != std::string::npos) throw std::runtime_error("bundle file name holds a NUL byte");
    uint32_t fileOffset = FileOffset(name);
    Bytes body;
    PutBE(body, 1);
    PutCString(body, name);
    PutBE(body, fileOffset);
    PutBE(body, Check32(serializedFile.size(), "bundle file size"));
    body.resize(fileOffset, 0);
    body.insert(body.end(), serializedFile.begin(), serializedFile.end());
    return body;
}
}  // namespace

Bytes WriteWebBundle(const std::string& name, const Bytes& serializedFile) {
    Bytes body = Body(name, serializedFile);
    Bytes compressed = CompressLzmaAlone(body);
    uint32_t completeSize = Check32(uint64_t(kWebBundleHeaderSize) + compressed.size(), "bundle size");
    uint32_t compressedEnd = uint32_t(compressed.size());
    uint32_t uncompressedEnd = Check32(body.size(), "bundle body size");

    Bytes out;
    PutCString(out, kWebBundleSignature);
    PutBE(out, kWebBundleFormat);
    PutCString(out, kWebBundlePlayerVersion);
    PutCString(out, kWebBundleEngineVersion);
    PutBE(out, completeSize);      // minimum streamed bytes: the one level is the whole bundle
    PutBE(out, kWebBundleHeaderSize);
    PutBE(out, 1);                 // levels before streaming
    PutBE(out, 1);                 // level count
    PutBE(out, compressedEnd);
    PutBE(out, uncompressedEnd);
    PutBE(out, completeSize);
    PutBE(out, FileOffset(name));  // directory size, with its padding
    if (out.size() > kWebBundleHeaderSize) throw std::logic_error("web bundle header overflows its size");
    out.resize(kWebBundleHeaderSize, 0);
    out.insert(out.end(), compressed.begin(), compressed.end());
    return out;
}
