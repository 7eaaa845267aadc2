/*
 * Walks the bytes one UTF-8 sequence at a time, copying or escaping each, so the result is valid
 * UTF-8 whatever the input.
 */
#include "JsonString.h"

#include "Utf8.h"

#include <cstdio>

namespace {
void AppendEscaped(std::string& out, unsigned code) {
    // Room for six characters and the NUL, enough for codes up to 0xFFFF.
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "\\u%04X", code);
    out += escaped;
}
}  // namespace

std::string JsonString(const CStringA& bytes) {
    const unsigned char* text = reinterpret_cast<const unsigned char*>(bytes.GetString());
    const int length = bytes.GetLength();
    std::string out = "\"";
    for (int i = 0; i < length;) {
        unsigned char c = text[i];
        int n = Utf8SequenceLength(text, i, length);
        if (n == 0) {
            AppendEscaped(out, c);
            ++i;
        } else if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
            ++i;
        } else if (c < 0x20 || c == 0x7F) {
            AppendEscaped(out, c);
            ++i;
        } else {
            out.append(reinterpret_cast<const char*>(text + i), static_cast<size_t>(n));
            i += n;
        }
    }
    return out + "\"";
}
