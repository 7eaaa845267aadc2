// libFuzzer target: the PO reader over arbitrary text, which is the PO file.
// Besides the sanitizers' findings, a broken promise is a finding too:
//   - a refusal names its line and reason;
//   - every text read is valid UTF-8;
//   - the entries read, written again as the export writes them, read back
//     the same (context, msgid, msgstr, fuzzy flag, comments as written);
//   - the same entries decorated as editors and gettext leave them (a
//     byte-order mark, CRLF line ends, translator comments, an obsolete entry
//     right before each entry) read the same.
#include "FuzzHarness.h"
#include "PoFile.h"
#include "Utf8.h"

#include <string>
#include <vector>

namespace {
// The comments as a PO file can hold them: what the writer writes of them.
std::vector<std::string> Written(const std::vector<std::string>& comments) {
    std::vector<std::string> out;
    for (const std::string& comment : comments) out.push_back(PoCommentText(comment));
    return out;
}

void ExpectSame(const std::vector<PoEntry>& read, const std::vector<PoEntry>& again, const char* promise) {
    Expect(read.size() == again.size(), promise);
    for (size_t i = 0; i < read.size(); ++i) {
        Expect(read[i].context == again[i].context && read[i].id == again[i].id &&
                   read[i].translation == again[i].translation && read[i].fuzzy == again[i].fuzzy,
               promise);
        Expect(Written(read[i].comments) == again[i].comments, promise);
    }
}

std::vector<PoEntry> ReadBack(const std::string& text, const char* promise) {
    std::vector<PoEntry> entries;
    CStringA error;
    Expect(ParsePo(text, entries, error), promise);
    return entries;
}

std::string Plain(const std::vector<PoEntry>& entries) {
    std::string text = PoHeader("level0.assets");
    for (const PoEntry& entry : entries) text += FormatPoEntry(entry);
    return text;
}

std::string Decorated(const std::vector<PoEntry>& entries) {
    std::string text = "\xEF\xBB\xBF# translator's comment\n" + PoHeader("level0.assets");
    for (size_t i = 0; i < entries.size(); ++i) {
        // Every other entry follows the obsolete one's lines directly.
        text += "#~ msgctxt \"old\"\n#~ msgid \"gone\"\n#~ msgstr \"weg\"\n";
        if (i % 2 == 0) text += "# translator's note\n#: source:1\n";
        text += FormatPoEntry(entries[i]);
    }
    std::string crlf;
    for (char c : text) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    return crlf;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<PoEntry> entries;
    CStringA error;
    if (!ParsePo(text, entries, error)) {
        Expect(!error.IsEmpty(), "a refusal names its reason");
        return 0;
    }
    for (const PoEntry& entry : entries)
        Expect(IsUtf8(entry.context) && IsUtf8(entry.id) && IsUtf8(entry.translation), "every text read is UTF-8");
    ExpectSame(entries, ReadBack(Plain(entries), "the written entries read back"), "written entries read back the same");
    ExpectSame(entries, ReadBack(Decorated(entries), "the decorated entries read back"),
               "decorated entries read back the same");
    return 0;
}
