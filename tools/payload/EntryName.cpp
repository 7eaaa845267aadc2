/*
 * Decides whether a payload entry name can be extracted, testing it from the cheapest rule to the
 * path walk and giving the reason for the first rule it breaks. On success the reason is left
 * untouched.
 */
#include "EntryName.h"

#include <cstring>

namespace {
// Characters that Windows does not allow in a file name, ':' (a drive or a
// stream) and '\' (a separator the installer would not turn) among them.
const char kForbidden[] = ":\\<>\"|?*";

bool ClimbsOut(const std::string& name) {
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        // Only a whole component counts: "a/../b" is refused, while "a..b" and "..." pass.
        // Splitting at '/' is enough because the caller has already refused '\'.
        if (name.compare(start, end - start, "..") == 0 && end - start == 2) return true;
        start = end + 1;
    }
    return false;
}
}  // namespace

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
    for (char c : name) {
        unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7F) {
            reason = "the name holds a byte outside printable ASCII, which the player's code page may change";
            return false;
        }
        // strchr would also match a zero byte, at the list's terminator; the range test above has
        // already refused it.
        if (std::strchr(kForbidden, c)) {
            reason = std::string("the name holds '") + c + "', which Windows does not allow in a file name";
            return false;
        }
    }
    if (ClimbsOut(name)) {
        reason = "the name climbs out of the game folder with '..'";
        return false;
    }
    return true;
}
