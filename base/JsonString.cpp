/*
 * Builds a quoted JSON string in one pass over the bytes. At each position JsonString asks
 * Utf8SequenceLength how many bytes belong together, then escapes or copies them and moves on by
 * as many as it used.
 */
#include "JsonString.h"

#include <cstdio>

namespace {
void AppendEscaped(std::string& out, unsigned code) {
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "\\u%04X", code);
    out += escaped;
}
}  // namespace

int Utf8SequenceLength(const unsigned char* text, uint64_t i, uint64_t length) {
    unsigned char c = text[i];
    // The lead byte's high bits give the length: 0xE4 >> 4 is 0xE, so 3 bytes, while a
    // continuation byte such as 0x80 fits no case and gives 0.
    int n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    // Refuses a sequence cut off by the end of the text before the loop below could read past it.
    if (n == 0 || i + n > length) return 0;
    for (int k = 1; k < n; ++k)
        if ((text[i + k] & 0xC0) != 0x80) return 0;
    return n;
}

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
