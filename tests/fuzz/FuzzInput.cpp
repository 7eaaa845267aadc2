/*
 * Translates between one flat byte string and an asset with its replacement files. Decoding
 * accepts any bytes: a cursor moves forward only, short data is cut or read as zero, and unusable
 * names are skipped, so mutated input still gives a runnable case. Encoding writes the same layout
 * back.
 */
#include "FuzzInput.h"

namespace {
const size_t kMostFiles = 8;

class Reader {
public:
    Reader(const uint8_t* data, size_t size) : m_data(data), m_size(size), m_at(0) {}
    bool AtEnd() const { return m_at >= m_size; }
    // Bytes missing at the end count as zero: a final 05 01 reads as 261.
    uint32_t U32() {
        uint32_t value = 0;
        for (int i = 0; i < 4 && m_at < m_size; ++i) value |= uint32_t(m_data[m_at++]) << (8 * i);
        return value;
    }
    uint8_t U8() { return m_at < m_size ? m_data[m_at++] : 0; }
    Bytes Take(size_t n) {
        // Comparing with what is left, not adding to the position, avoids overflow and keeps m_at
        // within m_size.
        size_t left = m_size - m_at;
        if (n > left) n = left;
        Bytes out(m_data + m_at, m_data + m_at + n);
        m_at += n;
        return out;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at;
};

bool IsSafeName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    return name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}
}  // namespace

FuzzInput DecodeFuzzInput(const uint8_t* data, size_t size) {
    Reader in(data, size);
    FuzzInput input;
    input.asset = in.Take(in.U32());
    // Each pass consumes at least the name length byte, so the loop ends. A dropped file's content
    // is still consumed, and it does not count towards the limit.
    while (!in.AtEnd() && input.files.size() < kMostFiles) {
        Bytes name = in.Take(in.U8());
        Bytes content = in.Take(in.U32());
        std::string fileName(name.begin(), name.end());
        if (IsSafeName(fileName)) input.files.emplace_back(fileName, content);
    }
    return input;
}

// Names must be at most 255 bytes, as their length is stored in one byte.
Bytes EncodeFuzzInput(const FuzzInput& input) {
    Bytes out;
    AppendU32(out, uint32_t(input.asset.size()));
    AppendBytes(out, input.asset);
    for (const auto& file : input.files) {
        out.push_back(uint8_t(file.first.size()));
        out.insert(out.end(), file.first.begin(), file.first.end());
        AppendU32(out, uint32_t(file.second.size()));
        AppendBytes(out, file.second);
    }
    return out;
}
