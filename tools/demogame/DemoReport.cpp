/*
 * Compares a game folder with a pristine copy and prints the differences as text.
 * ReportInstallation checks that both asset files exist, has ReportChangedObjects parse them and
 * pair their objects by table index, then goes on to the font bundle, the backup and the leftover
 * files. Differences are only printed and do not affect its return value. A file that does not
 * parse ends the report with an exception after its first line is already out.
 */
#include "DemoReport.h"

#include "AssetReading.h"
#include "DemoGame.h"
#include "TypeTrees.h"

#include <cstdlib>
#include <filesystem>
#include <iomanip>
#include <stdexcept>

#ifdef __linux__
#include <sys/xattr.h>
#endif

namespace fs = std::filesystem;

namespace {
const char kTableHeaderStart[] = "ID;";
const size_t kShownTextLength = 60;

const char* ClassName(int32_t typeId) {
    switch (typeId) {
    case kClassGameObject: return "GameObject";
    case kClassTransform: return "Transform";
    case kClassMaterial: return "Material";
    case kClassTexture2D: return "Texture2D";
    case kClassShader: return "Shader";
    case kClassTextAsset: return "TextAsset";
    case kClassAudioClip: return "AudioClip";
    case kClassMonoBehaviour: return "MonoBehaviour";
    case kClassFont: return "Font";
    case kClassAssetBundle: return "AssetBundle";
    default: return typeId < 0 ? "script object" : "object";
    }
}

// ObjectName reads the string at offset 0, so a class may be listed here only if its data begins
// with its name; a GameObject's begins with a component count.
bool HasName(int32_t typeId) {
    return typeId == kClassTexture2D || typeId == kClassShader || typeId == kClassTextAsset || typeId == kClassFont;
}

std::string Shorten(const std::string& text) {
    if (text.size() <= kShownTextLength) return text;
    // text[cut] is the first byte dropped. If a three-byte character fills bytes 59 to 61, byte 60
    // is a continuation byte, so cut steps back to 59 and the whole character is left out.
    size_t cut = kShownTextLength;
    while (cut > 0 && (uint8_t(text[cut]) & 0xC0) == 0x80) --cut;  // keep UTF-8 sequences whole
    return text.substr(0, cut) + "...";
}

// A start equal to text.size() gives an empty line; a larger one makes substr throw.
std::string Line(const std::string& text, size_t start) {
    size_t end = text.find('\n', start);
    std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

// The text of a text object (its second aligned string), or "" for other classes.
std::string ObjectText(int32_t typeId, const Bytes& object) {
    if (typeId != kClassTextAsset && typeId != kClassShader) return "";
    size_t offset = 0;
    // Called only to move offset past the name, the first string.
    AlignedStringAt(object, offset);
    return AlignedStringAt(object, offset);
}

// Wine keeps the DOS attributes of files on a Linux file system in an extended attribute.
std::string HiddenState(const fs::path& path) {
#ifdef __linux__
    char value[32] = {};
    // getxattr adds no terminator, so the last zeroed byte is kept out of its reach to end the
    // string for strtoul. It returns -1 on errors, a missing attribute among them.
    ssize_t n = getxattr(path.c_str(), "user.DOSATTRIB", value, sizeof value - 1);
    if (n <= 0) return "no DOS attributes recorded (set by Windows or Wine only)";
    unsigned long attributes = std::strtoul(value, nullptr, 16);
    return (attributes & 0x2) ? "hidden" : "not hidden";
#else
    (void)path;
    return "attributes not read on this system";
#endif
}

void ReportPresence(const fs::path& root, const char* relative, std::ostream& out) {
    // std::left stays set on the stream, while setw counts for one item only. The object lines
    // rely on the default right alignment of their index, so they have to be printed before this.
    out << "  " << std::left << std::setw(44) << relative << (fs::exists(root / relative) ? "present" : "absent")
        << "\n";
}
}  // namespace

std::string FirstTextLine(const std::string& text) {
    // sizeof counts the terminating zero, hence the - 1. A text shorter than the marker compares
    // unequal and is treated as plain text.
    if (text.compare(0, sizeof kTableHeaderStart - 1, kTableHeaderStart) != 0) return Line(text, 0);
    size_t next = text.find('\n');
    if (next == std::string::npos) return "";
    std::string row = Line(text, next + 1);
    size_t first = row.find(';');
    // A row "7;Talk;Reden" gives "7;Talk". With fewer than two semicolons second is npos and the
    // whole row is returned.
    size_t second = first == std::string::npos ? first : row.find(';', first + 1);
    return row.substr(0, second);
}

int ReportChangedObjects(const Bytes& pristine, const Bytes& installed, std::ostream& out) {
    ParsedAssets before(pristine), after(installed);
    if (before.Count() != after.Count())
        throw std::runtime_error("object counts differ: " + std::to_string(before.Count()) + " and " +
                                 std::to_string(after.Count()));
    int changed = 0;
    for (uint32_t i = 0; i < after.Count(); ++i) {
        Bytes oldObject = before.Object(i), newObject = after.Object(i);
        // Only the contents are compared, so a type id or path id that changed alone does not
        // count.
        if (oldObject == newObject) continue;
        ++changed;
        int32_t typeId = after.Info(i).typeId;
        out << "  " << std::setw(5) << i << " " << ClassName(typeId);
        if (HasName(typeId)) out << " \"" << ObjectName(newObject) << "\"";
        out << ": " << oldObject.size() << " -> " << newObject.size() << " bytes\n";
        std::string oldText = ObjectText(typeId, oldObject), newText = ObjectText(typeId, newObject);
        // Skips classes without text, and also a text object whose new text is empty.
        if (newText.empty()) continue;
        out << "        was: " << Shorten(FirstTextLine(oldText)) << "\n";
        out << "        now: " << Shorten(FirstTextLine(newText)) << "\n";
    }
    return changed;
}

bool ReportInstallation(const std::string& gameFolder, const std::string& pristineFolder, std::ostream& out) {
    fs::path game(gameFolder), pristine(pristineFolder);
    fs::path assets = game / kDemoResourcesPath, backup = game / (std::string(kDemoResourcesPath) + "_bak");
    for (const fs::path& needed : {assets, pristine / kDemoResourcesPath}) {
        if (!fs::exists(needed)) {
            out << "missing: " << needed.string() << "\n";
            return false;
        }
    }
    // Kept until the end of the report, because the backup is compared with it too.
    Bytes original = ReadFileBytes((pristine / kDemoResourcesPath).string());
    out << kDemoResourcesPath << ": objects that differ from the pristine copy\n";
    int changed = ReportChangedObjects(original, ReadFileBytes(assets.string()), out);
    out << "  " << changed << " object(s) replaced\n";

    out << kDemoFontsPath << ": ";
    bool fontsThere = fs::exists(game / kDemoFontsPath) && fs::exists(pristine / kDemoFontsPath);
    if (!fontsThere) out << "missing\n";
    else if (ReadFileBytes((game / kDemoFontsPath).string()) == ReadFileBytes((pristine / kDemoFontsPath).string()))
        out << "unchanged\n";
    else
        out << fs::file_size(pristine / kDemoFontsPath) << " -> " << fs::file_size(game / kDemoFontsPath)
            << " bytes (replaced)\n";

    out << "backup " << kDemoResourcesPath << "_bak: ";
    if (!fs::exists(backup)) out << "absent\n";
    else
        out << (ReadFileBytes(backup.string()) == original ? "present, equal to the pristine file"
                                                           : "present, DIFFERENT from the pristine file")
            << ", " << HiddenState(backup) << "\n";

    out << "left behind by the installation (all should be absent):\n";
    ReportPresence(game, "_cn_dat.bin", out);
    ReportPresence(game, "Brinefall_Data/Ostrak.exe", out);
    ReportPresence(game, "Brinefall_Data/resources.assets_unpak", out);
    return true;
}
