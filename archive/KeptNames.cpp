#include "KeptNames.h"

#include <cctype>

const char kAsideSuffix[] = ".qimbal-kept";
const char kWritingSuffix[] = ".qimbal-new";
const char kSecondNameSuffix[] = ".qimbal-link";
const char kLongestRepackerSuffix[] = "_packed_new";

namespace {
// What the repacker keeps beside an asset file: the backup, the record of
// what it wrote, each on its way into place, and the rebuild in the making;
// a bundle's rebuild adds its decoded body and one scratch file for each
// rebuilt inner file ("_0", "_1", ...).
const char* const kRepackerSuffixes[] = {"_bak", "_packed", "_new", "_bak_new", kLongestRepackerSuffix, "_body"};

std::string Folded(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool AllDigits(const std::string& text) {
    if (text.empty()) return false;
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// "x.qimbal-kept", "x.qimbal-kept2": the installer's names come numbered.
bool HasInstallerSuffix(const std::string& folded) {
    for (const char* suffix : {kAsideSuffix, kWritingSuffix, kSecondNameSuffix}) {
        size_t at = folded.rfind(suffix);
        if (at == std::string::npos || at == 0) continue;
        std::string rest = folded.substr(at + std::string(suffix).size());
        if (rest.empty() || AllDigits(rest)) return true;
    }
    return false;
}

// The repacker's suffix that follows the asset file's name in entry, or empty.
std::string RepackerSuffix(const std::string& folded, const std::string& asset) {
    if (folded.size() <= asset.size() || folded.compare(0, asset.size(), asset) != 0) return std::string();
    std::string rest = folded.substr(asset.size());
    for (const char* suffix : kRepackerSuffixes)
        if (rest == suffix) return rest;
    if (rest[0] == '_' && AllDigits(rest.substr(1))) return rest;
    return std::string();
}
}  // namespace

std::string KeptNameFault(const std::string& entry, const std::vector<std::string>& assetFiles) {
    std::string folded = Folded(entry);
    if (!folded.empty() && folded.back() == '/') folded.pop_back();
    if (HasInstallerSuffix(folded))
        return "the installer keeps a game file's original under such a name; a patch cannot carry it "
               "(rename the file without its \".qimbal-...\" ending)";
    for (const std::string& asset : assetFiles) {
        std::string suffix = RepackerSuffix(folded, Folded(asset));
        if (suffix.empty()) continue;
        return "the repacker keeps its own file beside " + asset + " under this name (\"" + suffix +
               "\": its backup of the original, its record or a rebuild in the making); a patch cannot carry it. "
               "It is no patch file: leave it out of the patch folder (a copy of the game's data folder brings it "
               "along, hidden)";
    }
    return std::string();
}
