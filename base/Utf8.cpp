/*
 * Decodes one sequence at a time and judges its code point; the whole-text test steps by the
 * returned lengths.
 */
#include "Utf8.h"

int Utf8SequenceLength(const unsigned char* text, uint64_t i, uint64_t length) {
    const unsigned char lead = text[i];
    const int n = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    // Catches a cut sequence before the loop could read past the end.
    if (n == 0 || i + n > length) return 0;
    // Masks off the length bits: E4 B8 AD starts as 4 and ends as 0x4E2D.
    uint32_t code = n == 1 ? lead : lead & (0x7Fu >> n);
    for (int k = 1; k < n; ++k) {
        const unsigned char next = text[i + k];
        if ((next & 0xC0) != 0x80) return 0;
        code = code << 6 | (next & 0x3Fu);
    }
    // The least code point each length may carry: anything less is an overlong form.
    static const uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    // C0 80 decodes to 0, under the 0x80 that two bytes need.
    if (code < kLeast[n] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return n;
}

bool IsUtf8(const unsigned char* text, uint64_t length) {
    for (uint64_t i = 0; i < length;) {
        const int n = Utf8SequenceLength(text, i, length);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

bool IsUtf8(const std::string& text) {
    return IsUtf8(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}
