// libFuzzer target: the patch description reader over arbitrary text, which
// is patch.ini. Besides the sanitizers' findings, a broken promise is a
// finding too:
//   - a refusal names its line and reason;
//   - the plain form of a description that reads, read back, gives the same
//     values, and writing it again gives the same text;
//   - every name the payload derives from it is one the installer extracts:
//     the marker, the background, each asset file and its replacement folder,
//     the repacker beside the first, and the asset files lie apart.
#include "EntryName.h"
#include "FuzzHarness.h"
#include "PatchDescription.h"

#include <string>
#include <vector>

namespace {
bool SameLines(const PatchDescription::Line& a, const PatchDescription::Line& b) {
    return a.Given() == b.Given() && a.value == b.value;
}

bool SameValues(const PatchDescription& a, const PatchDescription& b) {
    if (a.rebuild.size() != b.rebuild.size()) return false;
    for (size_t i = 0; i < a.rebuild.size(); ++i)
        if (a.rebuild[i].value != b.rebuild[i].value) return false;
    return SameLines(a.title, b.title) && SameLines(a.version, b.version) && SameLines(a.marker, b.marker) &&
           SameLines(a.webPage, b.webPage) && SameLines(a.background, b.background) &&
           SameLines(a.caption, b.caption) && SameLines(a.credits, b.credits);
}

void ExpectExtractable(const std::string& name) {
    std::string reason;
    Expect(CheckEntryName(name, reason), "every derived name passes the entry-name rules");
}

void CheckDerivedNames(const PatchDescription& d) {
    ExpectExtractable(d.marker.value);
    if (d.background.Given()) ExpectExtractable(d.background.value);
    ExpectExtractable(RepackerEntryName(d));
    std::vector<std::string> files;
    for (const PatchDescription::Line& file : d.rebuild) {
        ExpectExtractable(file.value);
        ExpectExtractable(ReplacementFolderOf(file.value));
        files.push_back(file.value);
    }
    std::string reason;
    Expect(CheckEntryNamesApart(files, reason), "the asset files lie apart");
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    PatchDescription d;
    std::string error;
    if (!ReadPatchDescription(text, d, error)) {
        Expect(error.compare(0, 5, "line ") == 0 || error == "the text is not UTF-8", "a refusal names its line");
        return 0;
    }
    CheckDerivedNames(d);
    const std::string plain = WritePatchDescription(d);
    PatchDescription again;
    Expect(ReadPatchDescription(plain, again, error), "the plain form reads back");
    Expect(SameValues(d, again), "the plain form reads back to the same values");
    Expect(WritePatchDescription(again) == plain, "the plain form stays fixed under write-then-read");
    return 0;
}
