#include "EntryName.h"

#include <cctype>
#include <cstring>
#include <map>
#include <vector>

namespace {
// Characters that Windows does not allow in a file name, ':' (a drive or a
// stream) and '\' (a separator the installer would not turn) among them.
const char kForbidden[] = ":\\<>\"|?*";

// Names that open a device in any folder, with any extension.
const char* const kDeviceNames[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$", "COM1", "COM2", "COM3",
                                    "COM4", "COM5", "COM6", "COM7", "COM8", "COM9", "LPT1", "LPT2", "LPT3",
                                    "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9"};

// The components between the slashes; a folder entry's closing slash adds none.
std::vector<std::string> Components(const std::string& name) {
    std::vector<std::string> components;
    size_t start = 0;
    while (start < name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        components.push_back(name.substr(start, end - start));
        start = end + 1;
    }
    return components;
}

bool SameLetters(const std::string& a, const char* b) {
    if (a.size() != std::strlen(b)) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != static_cast<unsigned char>(b[i])) return false;
    return true;
}

// "nul", "NUL.txt" and "com1 .xml" all open the device: what counts is the
// part before the first dot, trailing spaces dropped.
bool IsDeviceName(const std::string& component) {
    std::string stem = component.substr(0, component.find('.'));
    while (!stem.empty() && stem.back() == ' ') stem.pop_back();
    for (const char* device : kDeviceNames)
        if (SameLetters(stem, device)) return true;
    return false;
}

// Why Windows would not take the component as written, or empty.
std::string ComponentFault(const std::string& component) {
    if (component.empty()) return "the name has an empty component ('//')";
    if (component == "..") return "the name climbs out of the game folder with '..'";
    if (component == ".") return "the name has a '.' component";
    // Windows drops trailing dots and spaces, so the file would land under another name.
    char last = component.back();
    if (last == '.' || last == ' ') return "the component \"" + component + "\" ends with a dot or a space, which Windows drops";
    if (IsDeviceName(component)) return "the component \"" + component + "\" names a Windows device";
    return std::string();
}

std::string CharacterFault(const std::string& name) {
    for (char c : name) {
        unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7F)
            return "the name holds a byte outside printable ASCII, which the player's code page may change (the "
                   "installer reads names in it, so a Chinese name lands under another name on most systems); name "
                   "the file with ASCII letters, digits and punctuation, such as \"readme.txt\" for \"汉化说明.txt\": "
                   "the text inside it may be Chinese";
        if (std::strchr(kForbidden, c))
            return std::string("the name holds '") + c + "', which Windows does not allow in a file name";
    }
    return std::string();
}

// The name as Windows compares it: ASCII case folded, a folder's closing
// slash dropped.
std::string Folded(const std::string& name) {
    std::string folded = name;
    if (!folded.empty() && folded.back() == '/') folded.pop_back();
    for (char& c : folded) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return folded;
}

std::string Twins(const std::string& a, const std::string& b) {
    if (a == b) return "the name \"" + a + "\" comes twice; the second would overwrite the first";
    return "\"" + a + "\" and \"" + b + "\" differ only in case; Windows takes them for one file";
}
}  // namespace

bool CheckEntryNamesApart(const std::vector<std::string>& names, std::string& reason) {
    std::map<std::string, const std::string*> entries;  // folded name -> the first entry of it
    std::map<std::string, const std::string*> folders;  // folded folder a name lies in -> that name
    for (const std::string& name : names) {
        auto placed = entries.emplace(Folded(name), &name);
        if (!placed.second) {
            reason = Twins(*placed.first->second, name);
            return false;
        }
        for (size_t slash = name.find('/'); slash != std::string::npos && slash + 1 < name.size();
             slash = name.find('/', slash + 1))
            folders.emplace(Folded(name.substr(0, slash)), &name);
    }
    for (const std::string& name : names) {
        if (name.empty() || name.back() == '/') continue;
        auto folder = folders.find(Folded(name));
        if (folder != folders.end()) {
            reason = "\"" + name + "\" is a file, and \"" + *folder->second + "\" needs a folder of that name";
            return false;
        }
    }
    return true;
}

bool CheckEntryName(const std::string& name, std::string& reason) {
    if (name.empty()) {
        reason = "the name is empty";
        return false;
    }
    if (name.size() > kLongestEntryName) {
        reason = "the name is " + std::to_string(name.size()) + " bytes long; the installer reads at most " +
                 std::to_string(kLongestEntryName);
        return false;
    }
    if (name[0] == '/') {
        reason = "the name starts at the root of a drive, outside the game folder";
        return false;
    }
    reason = CharacterFault(name);
    for (const std::string& component : Components(name)) {
        if (!reason.empty()) break;
        reason = ComponentFault(component);
    }
    return reason.empty();
}
