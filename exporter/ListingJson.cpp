#include "Listing.h"

#include <cstdio>

namespace {
// Length of the valid UTF-8 sequence at text[i], or 0 when the byte there
// starts none.
int Utf8SequenceLength(const unsigned char* text, int i, int length) {
    unsigned char c = text[i];
    int n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || i + n > length) return 0;
    for (int k = 1; k < n; ++k)
        if ((text[i + k] & 0xC0) != 0x80) return 0;
    return n;
}

void AppendEscaped(std::string& out, unsigned code) {
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "\\u%04X", code);
    out += escaped;
}

// Names are bytes; a byte that starts no valid UTF-8 sequence is written as
// the character of the same number.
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

std::string JsonObject(const ObjectPlan& plan) {
    char numbers[160];
    std::snprintf(numbers, sizeof numbers, "{\"index\": %u, \"pathId\": %d, \"typeId\": %d, \"size\": %u, ",
                  static_cast<unsigned>(plan.index), static_cast<int>(plan.info.pathId),
                  static_cast<int>(plan.info.typeId), static_cast<unsigned>(plan.info.byteSize));
    std::string out = numbers;
    out += "\"kind\": " + JsonString(KindName(plan.kind));
    out += ", \"name\": " + (plan.hasName ? JsonString(plan.name) : std::string("null"));
    out += ", \"file\": " + (plan.fileName.IsEmpty() ? std::string("null") : JsonString(plan.fileName));
    out += ", \"written\": " + std::string(plan.verdict != Verdict::NotWritten ? "true" : "false");
    out += ", \"exact\": " + std::string(plan.verdict != Verdict::NotExact ? "true" : "false");
    out += ", \"roundTrip\": " + JsonString(VerdictName(plan.verdict));
    out += ", \"note\": " + JsonString(plan.note) + "}";
    return out;
}
}  // namespace

std::string FormatListingJson(const std::vector<ObjectPlan>& plans, const ExportOptions& options) {
    std::string out = "[";
    const char* separator = "\n";
    for (const ObjectPlan& plan : plans) {
        if (!options.Selects(plan)) continue;
        out += separator + JsonObject(plan);
        separator = ",\n";
    }
    return out + "\n]\n";
}
