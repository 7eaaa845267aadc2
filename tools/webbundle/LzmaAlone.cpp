#include "LzmaAlone.h"

#include <lzma.h>

#include <stdexcept>
#include <string>

namespace {
const uint32_t kLzmaPreset = 6;

void PutLE(Bytes& out, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// The encoder fails only on bad options or lack of memory; say which.
void CheckLzma(lzma_ret ret, const char* step) {
    if (ret == LZMA_OK || ret == LZMA_STREAM_END) return;
    const char* reason = ret == LZMA_MEM_ERROR ? "out of memory"
                       : ret == LZMA_OPTIONS_ERROR ? "unsupported options"
                       : "compressor error";
    throw std::runtime_error(std::string("LZMA ") + step + ": " + reason);
}

struct StreamEnd {
    lzma_stream& stream;
    ~StreamEnd() { lzma_end(&stream); }
};

// Runs the encoder to the end, growing the output whenever it fills:
// incompressible data comes out slightly larger than it went in.
Bytes Encode(lzma_stream& stream, const Bytes& data) {
    Bytes out(data.size() / 2 + 4096);
    stream.next_in = data.data();
    stream.avail_in = data.size();
    stream.next_out = out.data();
    stream.avail_out = out.size();
    for (;;) {
        lzma_ret ret = lzma_code(&stream, LZMA_FINISH);
        if (ret == LZMA_STREAM_END) break;
        CheckLzma(ret, "compression");
        if (stream.avail_out == 0) {
            size_t used = out.size();
            out.resize(used * 2);
            stream.next_out = out.data() + used;
            stream.avail_out = out.size() - used;
        }
    }
    out.resize(out.size() - stream.avail_out);
    return out;
}
}  // namespace

// liblzma's own "alone" encoder records the size as unknown and ends with an
// end marker; the raw encoder with the extended filter and no flags writes
// neither, and the header carries the real size.
Bytes CompressLzmaAlone(const Bytes& data) {
    lzma_options_lzma options;
    if (lzma_lzma_preset(&options, kLzmaPreset)) throw std::runtime_error("LZMA preset not supported");
    options.ext_flags = 0;
    lzma_filter filters[] = {{LZMA_FILTER_LZMA1EXT, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    lzma_stream stream = LZMA_STREAM_INIT;
    CheckLzma(lzma_raw_encoder(&stream, filters), "encoder set-up");
    StreamEnd end{stream};
    Bytes packed = Encode(stream, data);

    Bytes out;
    out.push_back(uint8_t((options.pb * 5 + options.lp) * 9 + options.lc));
    PutLE(out, options.dict_size, 4);  // the preset's size is a power of two, as readers expect
    PutLE(out, data.size(), 8);
    out.insert(out.end(), packed.begin(), packed.end());
    return out;
}
