#include "WebBundle.h"

#include <lzma.h>

#include <stdexcept>

const char kWebBundleSignature[] = "UnityWeb";
const char kWebBundlePlayerVersion[] = "3.x.x";
const char kWebBundleEngineVersion[] = "3.5.0f5";

namespace {
const uint32_t kLzmaPreset = 6;
const size_t kLzmaSizeFieldOffset = 5;  // after the 5 property bytes

void PutBE(Bytes& out, uint32_t v) {
    out.push_back(uint8_t(v >> 24)); out.push_back(uint8_t(v >> 16));
    out.push_back(uint8_t(v >> 8)); out.push_back(uint8_t(v));
}
void PutLE(Bytes& out, uint32_t v) {
    out.push_back(uint8_t(v)); out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v >> 16)); out.push_back(uint8_t(v >> 24));
}
void PutCString(Bytes& out, const char* s) {
    for (; *s; ++s) out.push_back(uint8_t(*s));
    out.push_back(0);
}
size_t RoundUp(size_t value, size_t to) { return (value + to - 1) / to * to; }

uint32_t Check32(uint64_t value, const char* what) {
    if (value > 0xFFFFFFFFull) throw std::runtime_error(std::string(what) + " does not fit in 32 bits");
    return uint32_t(value);
}

// The encoder fails only on bad options or lack of memory; say which.
void CheckLzma(lzma_ret ret, const char* step) {
    if (ret == LZMA_OK || ret == LZMA_STREAM_END) return;
    const char* reason = ret == LZMA_MEM_ERROR ? "out of memory"
                       : ret == LZMA_OPTIONS_ERROR ? "unsupported options"
                       : "compressor error";
    throw std::runtime_error(std::string("LZMA ") + step + ": " + reason);
}

size_t DirectorySize(const std::string& name) { return 4 + name.size() + 1 + 8; }
}  // namespace

Bytes WebBundleBody(const std::string& name, const Bytes& serializedFile) {
    if (name.find('\0') != std::string::npos) throw std::runtime_error("bundle file name holds a NUL byte");
    size_t fileOffset = RoundUp(DirectorySize(name), kWebBundleFileAlignment);
    Bytes body;
    PutLE(body, 1);
    PutCString(body, name.c_str());
    PutLE(body, Check32(fileOffset, "bundle file offset"));
    PutLE(body, Check32(serializedFile.size(), "bundle file size"));
    body.resize(fileOffset, 0);
    body.insert(body.end(), serializedFile.begin(), serializedFile.end());
    return body;
}

// liblzma's encoder records the size as unknown and ends with an end marker;
// the engine's bundles carry the real size, so it is written in afterwards.
// Readers stop at the recorded size, before the marker.
Bytes CompressLzmaAlone(const Bytes& body) {
    lzma_options_lzma options;
    if (lzma_lzma_preset(&options, kLzmaPreset)) throw std::runtime_error("LZMA preset not supported");
    lzma_stream stream = LZMA_STREAM_INIT;
    CheckLzma(lzma_alone_encoder(&stream, &options), "encoder set-up");

    Bytes out(lzma_stream_buffer_bound(body.size()) + 64);
    stream.next_in = body.data();
    stream.avail_in = body.size();
    stream.next_out = out.data();
    stream.avail_out = out.size();
    lzma_ret ret = lzma_code(&stream, LZMA_FINISH);
    size_t written = out.size() - stream.avail_out;
    lzma_end(&stream);
    if (ret != LZMA_STREAM_END) {
        CheckLzma(ret == LZMA_OK ? LZMA_BUF_ERROR : ret, "compression");
        throw std::runtime_error("LZMA compression: output buffer too small");
    }
    out.resize(written);
    uint64_t size = body.size();
    for (int i = 0; i < 8; ++i) out.at(kLzmaSizeFieldOffset + i) = uint8_t(size >> (8 * i));
    return out;
}

Bytes WriteWebBundle(const std::string& name, const Bytes& serializedFile) {
    Bytes body = WebBundleBody(name, serializedFile);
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
    PutBE(out, uint32_t(RoundUp(DirectorySize(name), kWebBundleFileAlignment)));
    if (out.size() > kWebBundleHeaderSize) throw std::logic_error("web bundle header overflows its size");
    out.resize(kWebBundleHeaderSize, 0);
    out.insert(out.end(), compressed.begin(), compressed.end());
    return out;
}
