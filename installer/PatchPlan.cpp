/*
 * Builds the plan an installation follows. PlanOfPayload looks for the description entry in the
 * archive and has three ways out: no entry gives the built-in plan, an entry that fails its checks
 * gives that plan marked damaged, and a good one is converted field by field. Text goes from UTF-8
 * to wide characters; paths also pass through GamePath, which EntryNameOf reverses for ASCII
 * names.
 */
#include "PatchPlan.h"

#include "MemoryZipIo.h"
#include "PatchDescription.h"
#include "WindowTitle.h"

#include <windows.h>

#include <unzip.h>

#include <string>
#include <vector>

namespace {
// No description qimbal-pack writes comes near it; a larger entry is no description.
const uLong kLongestDescription = 1 << 20;

CStringW FromUtf8(const std::string& text) {
    if (text.empty()) return CStringW();
    // Without a buffer the call only measures. The length passed in leaves out a terminator, so
    // none is counted; the wstring below supplies it.
    int length = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    if (length <= 0) return CStringW();
    std::vector<wchar_t> wide(static_cast<size_t>(length));
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), wide.data(), length);
    return CStringW(std::wstring(wide.data(), wide.size()).c_str());
}

enum class Found { None, Read, Damaged };

// The description entry's bytes, checked against the archive's CRC-32.
Found ReadDescriptionEntry(const uint8_t* archive, size_t size, std::string& text) {
    MemoryZipIo io(archive, size);
    unzFile zip = unzOpen2_64(nullptr, io.Functions());
    if (!zip) return Found::None;  // no archive at all: the extraction reports it as it always has
    Found found = Found::None;
    // The 1 asks for a case-sensitive match, in line with the strcmp by which the extraction
    // passes the description over.
    if (unzLocateFile(zip, kDescriptionName, 1) == UNZ_OK) {
        // The entry exists from here on, so whatever fails below must not fall back to the
        // built-in patch.
        found = Found::Damaged;
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) == UNZ_OK &&
            info.uncompressed_size <= kLongestDescription && unzOpenCurrentFile(zip) == UNZ_OK) {
            // The size was bounded above before it decides this allocation. The extra byte keeps
            // the buffer from being empty when the recorded size is 0.
            std::vector<char> bytes(static_cast<size_t>(info.uncompressed_size) + 1);
            int read = unzReadCurrentFile(zip, bytes.data(), unsigned(bytes.size()));
            bool whole = read >= 0 && uint64_t(read) == info.uncompressed_size;
            // Both tests are needed: closing reports a wrong CRC-32 only for an entry read to its
            // end, so a short read could still close with UNZ_OK.
            if (unzCloseCurrentFile(zip) == UNZ_OK && whole) {
                text.assign(bytes.data(), static_cast<size_t>(read));
                found = Found::Read;
            }
        }
    }
    unzClose(zip);
    return found;
}

PatchPlan Damaged() {
    // Marker, asset files and repacker are the built-in ones here too, so a caller has to test
    // damaged before using them.
    PatchPlan plan = BuiltInPatchPlan();
    plan.described = true;
    plan.damaged = true;
    return plan;
}
}  // namespace

CStringW GamePath(const std::string& entryName) {
    CStringW path = L".\\" + FromUtf8(entryName);
    path.Replace(L'/', L'\\');
    return path;
}

std::string EntryNameOf(const CStringW& gamePath) {
    std::string name;
    // Only a leading ".\" with something after it is dropped; a path without it is converted from
    // its first character.
    int start = gamePath.GetLength() > 2 && gamePath[0] == L'.' && gamePath[1] == L'\\' ? 2 : 0;
    for (int i = start; i < gamePath.GetLength(); ++i) {
        wchar_t c = gamePath[i];
        name += c == L'\\' ? '/' : static_cast<char>(c < 0x80 ? c : '?');
    }
    return name;
}

PatchPlan BuiltInPatchPlan() {
    PatchPlan plan;
    plan.title = kGameTitle;
    plan.version = kPatchVersion;
    plan.marker = L".\\External\\Langs.enc";
    plan.assetFiles = {L".\\Brinefall_Data\\resources.assets"};
    plan.repacker = L".\\Brinefall_Data\\Ostrak.exe";
    return plan;
}

PatchPlan PlanOfPayload(const uint8_t* archive, size_t size) {
    std::string text;
    Found found = archive ? ReadDescriptionEntry(archive, size, text) : Found::None;
    if (found == Found::None) return BuiltInPatchPlan();
    PatchDescription description;
    std::string why;
    // What qimbal-pack writes reads back to the same text; anything else was changed on the way.
    if (found == Found::Damaged || !ReadPatchDescription(text, description, why) ||
        WritePatchDescription(description) != text)
        return Damaged();
    PatchPlan plan;
    plan.described = true;
    plan.title = FromUtf8(description.title.value);
    plan.version = FromUtf8(description.version.value);
    plan.marker = GamePath(description.marker.value);
    for (const PatchDescription::Line& file : description.rebuild) plan.assetFiles.push_back(GamePath(file.value));
    plan.repacker = GamePath(RepackerEntryName(description));
    plan.webPage = FromUtf8(description.webPage.value);
    plan.caption = FromUtf8(description.caption.value);
    plan.credits = FromUtf8(CreditsText(description));
    return plan;
}
