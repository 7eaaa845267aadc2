/*
 * Reads the patch description line by line into a PatchDescription, and writes one back as text.
 * ReadPatchDescription drops a byte-order mark, checks the encoding, then hands each line to a
 * Reader, which remembers the current section between lines and stores straight into the caller's
 * description. The first refused line ends the reading; what can only be known at the end, such as
 * a missing key, is left to Finish. Paths are checked as they are read, together with the names
 * derived from them, so an accepted description holds only names that pass CheckEntryName.
 */
#include "PatchDescription.h"

#include "EntryName.h"
#include "Utf8.h"

#include <cctype>

const char kDescriptionName[] = "patch.ini";

namespace {
const char kBom[] = "\xEF\xBB\xBF";
const char kRepackerName[] = "Ostrak.exe";

std::string Trimmed(const std::string& text) {
    // A text of blanks only moves start up to end, so the second loop does not run and the result
    // is empty. '\r' is dropped at the end only, which lets files with CRLF line ends read like
    // those with LF.
    size_t start = 0, end = text.size();
    while (start < end && (text[start] == ' ' || text[start] == '\t')) ++start;
    while (end > start && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r')) --end;
    return text.substr(start, end - start);
}

// A ';' or '#' after a space or a tab starts a comment; one inside a value
// (an address's "#part") does not.
std::string WithoutComment(const std::string& line) {
    // Starts at 1 because each step looks at the character before; ReadLine has already skipped
    // lines that begin with a comment sign.
    for (size_t i = 1; i < line.size(); ++i)
        if ((line[i] == ';' || line[i] == '#') && (line[i - 1] == ' ' || line[i - 1] == '\t')) return line.substr(0, i);
    return line;
}

bool HasControlCharacter(const std::string& text) {
    // The cast keeps the bytes of UTF-8 letters, negative where char is signed, from counting as
    // control characters. A tab inside a value does count.
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
    return false;
}

class Reader {
public:
    explicit Reader(PatchDescription& description) : m_d(description) {}

    bool ReadLine(const std::string& raw, int number, std::string& why);
    bool Finish(std::string& why);

private:
    enum class Section { None, Patch, Rebuild };

    bool ReadSection(const std::string& line, int number, std::string& why);
    bool ReadKey(const std::string& line, int number, std::string& why);
    bool ReadAssetFile(const std::string& line, int number, std::string& why);
    PatchDescription::Line* KeyNamed(const std::string& key);

    PatchDescription& m_d;
    // Decides how a line that is no section header is read.
    Section m_section = Section::None;
    bool m_sawPatch = false;
};

bool Reader::ReadLine(const std::string& raw, int number, std::string& why) {
    std::string line = Trimmed(raw);
    if (line.empty() || line[0] == ';' || line[0] == '#') return true;
    // The first character is neither blank nor a comment sign here, so it survives the cut and
    // line[0] below exists.
    line = Trimmed(WithoutComment(line));
    if (line[0] == '[') return ReadSection(line, number, why);
    switch (m_section) {
    case Section::Patch: return ReadKey(line, number, why);
    case Section::Rebuild: return ReadAssetFile(line, number, why);
    case Section::None: break;
    }
    why = "\"" + line + "\" stands before any section; the description starts with [patch]";
    return false;
}

bool Reader::ReadSection(const std::string& line, int number, std::string& why) {
    // A header without its ']' gives an empty name and is refused as unknown. Blanks inside the
    // brackets do not matter: "[ patch ]" is read as "patch".
    std::string name = line.back() == ']' ? Trimmed(line.substr(1, line.size() - 2)) : std::string();
    if (name == "patch") {
        if (m_sawPatch) return why = "the section [patch] comes twice", false;
        m_sawPatch = true;
        m_section = Section::Patch;
        return true;
    }
    if (name == "rebuild") {
        // Lines count from 1, so a nonzero rebuildSection also serves as the mark that the section
        // was seen.
        if (m_d.rebuildSection) return why = "the section [rebuild] comes twice", false;
        m_d.rebuildSection = number;
        m_section = Section::Rebuild;
        return true;
    }
    why = "unknown section " + line + "; a description has [patch] and [rebuild]";
    return false;
}

// Returns the field inside the description itself, so that ReadKey can both store through the
// pointer and tell by its address which key it has.
PatchDescription::Line* Reader::KeyNamed(const std::string& key) {
    if (key == "title") return &m_d.title;
    if (key == "version") return &m_d.version;
    if (key == "marker") return &m_d.marker;
    if (key == "web_page") return &m_d.webPage;
    if (key == "background") return &m_d.background;
    if (key == "caption") return &m_d.caption;
    if (key == "credits") return &m_d.credits;
    return nullptr;
}

// A path of the patch or the game folder, as an entry name: '\' turned into '/'.
bool ReadPath(std::string& path, std::string& why) {
    for (char& c : path)
        if (c == '\\') c = '/';
    // Has to be refused here: CheckEntryName accepts a closing slash, as folder entries have one.
    // An empty path goes on to that check, which refuses it.
    if (!path.empty() && path.back() == '/') return why = "\"" + path + "\" names a folder; a file is needed", false;
    std::string reason;
    if (CheckEntryName(path, reason)) return true;
    why = "\"" + path + "\": " + reason;
    return false;
}

bool Reader::ReadKey(const std::string& line, int number, std::string& why) {
    size_t equals = line.find('=');
    if (equals == std::string::npos) return why = "\"" + line + "\" is no key = value line", false;
    // Only the first '=' splits the line: "web_page = a?b=c" gives the value "a?b=c".
    std::string key = Trimmed(line.substr(0, equals)), value = Trimmed(line.substr(equals + 1));
    PatchDescription::Line* field = KeyNamed(key);
    if (!field)
        return why = "unknown key \"" + key + "\"; [patch] takes title, version, marker, web_page, background, "
                                              "caption and credits",
               false;
    if (field->Given()) return why = "the key " + key + " comes twice (first on line " + std::to_string(field->line) + ")", false;
    // No field is ever marked as given with an empty value, and Put counts on that when it looks
    // at the first character.
    if (value.empty()) return why = "the key " + key + " has no value", false;
    if (HasControlCharacter(value)) return why = "the value of " + key + " holds a control character", false;
    // Only these two keys hold paths. ReadPath changes value in place, so the form stored below
    // has '/' only.
    if ((field == &m_d.marker || field == &m_d.background) && !ReadPath(value, why)) return false;
    field->value = value;
    field->line = number;
    return true;
}

// The names the payload derives from an asset file must be extractable too:
// its replacement folder, and for the first the repacker beside it.
bool CheckDerivedName(const std::string& path, const std::string& derived, const char* what, std::string& why) {
    // The derived name can fail where the path passes: "_unpak/" adds 7 bytes, so a path of 252
    // bytes just fits the limit of 259 and one of 253 does not.
    std::string reason;
    if (CheckEntryName(derived, reason)) return true;
    why = "\"" + path + "\": " + what + " \"" + derived + "\" cannot be extracted: " + reason;
    return false;
}

bool Reader::ReadAssetFile(const std::string& line, int number, std::string& why) {
    std::string path = line;
    if (!ReadPath(path, why)) return false;
    if (!CheckDerivedName(path, ReplacementFolderOf(path), "its replacement folder", why)) return false;
    // An empty list means that this is the first asset file, the one whose folder receives the
    // repacker.
    if (m_d.rebuild.empty() && !CheckDerivedName(path, RepackerEntryName(path), "the repacker beside it", why))
        return false;
    std::vector<std::string> names;
    for (const PatchDescription::Line& earlier : m_d.rebuild) names.push_back(earlier.value);
    names.push_back(path);
    std::string reason;
    // Compares the new path with all earlier ones, so "Data/a" after "data/A" is refused, and so
    // is "Data/a/b" after "Data/a".
    if (!CheckEntryNamesApart(names, reason)) return why = reason, false;
    m_d.rebuild.push_back(PatchDescription::Line{path, number});
    return true;
}

bool Reader::Finish(std::string& why) {
    if (!m_sawPatch) return why = "no [patch] section; it gives title, version and marker", false;
    for (auto required : {std::make_pair(&m_d.title, "title"), std::make_pair(&m_d.version, "version"),
                          std::make_pair(&m_d.marker, "marker")})
        if (!required.first->Given()) return why = std::string("[patch] has no ") + required.second + " = line", false;
    // Covers both a missing [rebuild] section and one without lines.
    if (m_d.rebuild.empty()) return why = "no asset file to rebuild: a [rebuild] section names at least one", false;
    return true;
}

// A value that starts with ';' or '#' follows the '=' directly: after a space
// it would read back as a comment.
void Put(std::string& text, const char* key, const PatchDescription::Line& field) {
    if (!field.Given()) return;
    // "#x" is written as "title =#x": the '#' then follows '=' and WithoutComment leaves it alone.
    const bool commentSign = field.value[0] == ';' || field.value[0] == '#';
    text += std::string(key) + (commentSign ? " =" : " = ") + field.value + "\n";
}
}  // namespace

bool ReadPatchDescription(const std::string& text, PatchDescription& description, std::string& error) {
    // Clears whatever an earlier read left, since Given() and rebuildSection would otherwise
    // report repeats.
    description = PatchDescription();
    std::string body = text.compare(0, 3, kBom) == 0 ? text.substr(3) : text;
    if (!IsUtf8(body)) {
        error = "the text is not UTF-8";
        return false;
    }
    Reader reader(description);
    int number = 0;
    std::string why;
    // A final '\n' does not count as starting another line: "a\nb\n" has two lines, the same as
    // "a\nb".
    for (size_t start = 0; start < body.size();) {
        size_t end = body.find('\n', start);
        if (end == std::string::npos) end = body.size();
        ++number;
        if (!reader.ReadLine(body.substr(start, end - start), number, why)) {
            error = "line " + std::to_string(number) + ": " + why;
            return false;
        }
        start = end + 1;
    }
    description.lastLine = number;
    if (reader.Finish(why)) return true;
    error = "line " + std::to_string(number) + " (the end): " + why;
    return false;
}

std::string WritePatchDescription(const PatchDescription& d) {
    std::string text = "[patch]\n";
    Put(text, "title", d.title);
    Put(text, "version", d.version);
    Put(text, "marker", d.marker);
    Put(text, "web_page", d.webPage);
    Put(text, "background", d.background);
    Put(text, "caption", d.caption);
    Put(text, "credits", d.credits);
    text += "[rebuild]\n";
    for (const PatchDescription::Line& file : d.rebuild) text += file.value + "\n";
    return text;
}

std::string ReplacementFolderOf(const std::string& assetFile) { return assetFile + "_unpak/"; }

// Keeps the folder with its slash: "Data/level0" gives "Data/Ostrak.exe", and a name without a
// slash gives "Ostrak.exe".
std::string RepackerEntryName(const std::string& firstAssetFile) {
    size_t slash = firstAssetFile.rfind('/');
    return slash == std::string::npos ? kRepackerName : firstAssetFile.substr(0, slash + 1) + kRepackerName;
}

// Needs at least one asset file, which Finish guarantees for a description that was read
// successfully.
std::string RepackerEntryName(const PatchDescription& d) { return RepackerEntryName(d.rebuild.front().value); }

std::string CreditsText(const PatchDescription& d) {
    std::string text;
    const std::string& raw = d.credits.value;
    for (size_t i = 0; i < raw.size(); ++i) {
        // Looks for the two characters '\' and 'n' as typed; a real line break cannot occur in a
        // value that was read. Any other backslash, one at the very end included, is copied as it
        // stands.
        if (raw[i] == '\\' && i + 1 < raw.size() && raw[i + 1] == 'n') {
            text += "\r\n";
            ++i;
        } else {
            text += raw[i];
        }
    }
    return text;
}
