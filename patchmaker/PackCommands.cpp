#include "PackCommands.h"

#include "AnsiPath.h"
#include "ArchiveReader.h"
#include "BackgroundBitmap.h"
#include "DescribedLayout.h"
#include "Extraction.h"
#include "PayloadLimits.h"
#include "PayloadResource.h"
#include "PayloadDescription.h"
#include "PayloadWriter.h"
#include "ProgramKind.h"
#include "ReplacementCheck.h"
#include "ToolFolder.h"
#include "WholeFile.h"

#include <cstdio>
#include <new>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

namespace {
bool ReadProgram(const fs::path& path, PeImage& image, std::string& error) {
    std::vector<uint8_t> bytes;
    std::error_code failure;
    // Asked first so that an absent file, or a folder given by mistake, gets a plain message
    // instead of a read error.
    if (!fs::is_regular_file(path, failure)) {
        error = Shown(path) + ": missing";
        return false;
    }
    if (!ReadWholeFile(path, bytes, error)) return false;
    if (!image.Read(std::move(bytes), error)) {
        error = Shown(path) + ": " + error;
        return false;
    }
    return true;
}

// Hands back the parsed program along with its payload, because Pack goes on to change the image
// and Extract reads the window's picture from it.
bool ReadInstallerPayload(const fs::path& path, PeImage& image, std::vector<uint8_t>& payload, std::string& error) {
    if (!ReadProgram(path, image, error)) return false;
    if (!ReadPayloadResource(image, payload, error)) {
        error = Shown(path) + ": " + error;
        return false;
    }
    return true;
}

fs::path BesideTool(const fs::path& given, const char* name) { return given.empty() ? ToolFolder() / name : given; }

// A program the tool looks for beside itself is named in the message with the option that names another.
bool CheckDefaultFound(const fs::path& given, const fs::path& resolved, const char* option, std::string& error) {
    std::error_code failure;
    // Only the default place is tested here. A path that the user gave and that does not exist is
    // reported by ReadProgram, where the hint about the option would make no sense.
    if (given.empty() && !fs::is_regular_file(resolved, failure)) {
        error = Shown(resolved) + ": missing; qimbal-pack looks beside itself unless " + option + " names one";
        return false;
    }
    return true;
}

// Compares the files themselves and not the spelling, so a relative path or a link to the same
// file is recognised. An output that does not exist yet gives false.
bool IsSameFile(const fs::path& a, const fs::path& b) {
    std::error_code failure;
    return fs::equivalent(a, b, failure) && !failure;
}

bool IsInside(const fs::path& path, const fs::path& folder) {
    std::error_code failure;
    // The weak form accepts a path whose last parts do not exist yet, as is usual for an output.
    fs::path inner = fs::weakly_canonical(fs::absolute(path, failure), failure);
    fs::path outer = fs::weakly_canonical(fs::absolute(folder, failure), failure);
    if (failure) return false;
    fs::path relative = inner.lexically_relative(outer);
    // For the folder /p/patch, the output /p/patch/new.exe gives new.exe and is inside, while
    // /p/new.exe gives ../new.exe and is not. Paths with different roots have no relative form and
    // give an empty one. The folder itself gives a single dot and counts as inside.
    return !relative.empty() && *relative.begin() != "..";
}

// The new installer replaces none of the files it is made from.
bool CheckOutput(const PackCommandLine& line, const fs::path& installer, const fs::path& repacker,
                 std::string& error) {
    // Takes the resolved paths rather than those in line, so that programs found beside the tool
    // are protected as well.
    if (IsSameFile(line.output, installer)) {
        error = Shown(line.output) + ": is the input installer " + Shown(installer) + "; write the new one elsewhere";
        return false;
    }
    if (IsSameFile(line.output, repacker)) {
        error = Shown(line.output) + ": is the repacker " + Shown(repacker) + "; write the new installer elsewhere";
        return false;
    }
    // An installer written there would be picked up as patch data the next time a described folder
    // is packed.
    if (IsInside(line.output, line.patchFolder)) {
        error = Shown(line.output) + ": lies inside the patch folder " + Shown(line.patchFolder);
        return false;
    }
    return true;
}

// Written beside the target first, so that a failed write leaves no half
// installer; it takes the input's permissions, so it runs where the input ran.
bool WriteInstaller(const fs::path& output, const fs::path& input, const std::vector<uint8_t>& bytes,
                    std::string& error) {
    fs::path partial = output;
    // Appended to the full name, giving new.exe.part in the same folder, so the rename does not
    // have to cross to another volume.
    partial += ".part";
    std::error_code failure;
    if (!WriteWholeFile(partial, bytes, error)) {
        fs::remove(partial, failure);
        return false;
    }
    // The rename below sets failure anew, so its result alone decides whether the write succeeded.
    fs::permissions(partial, fs::status(input, failure).permissions(), failure);
    // An existing file at output is replaced in this step, after the new one is complete.
    fs::rename(partial, output, failure);
    if (failure) {
        error = Shown(output) + ": cannot be replaced (" + failure.message() + ")";
        // The message is already composed at this point, since the removal overwrites failure.
        fs::remove(partial, failure);
        return false;
    }
    return true;
}

// The repacker is judged against the installer, so installer must have been read before this is
// called.
bool CheckRepacker(const fs::path& path, const PeImage& installer, PeImage& repacker, std::string& error) {
    if (!ReadProgram(path, repacker, error)) return false;
    if (!CheckRepackerKind(repacker, installer, error)) {
        error = Shown(path) + ": " + error;
        return false;
    }
    return true;
}

// Every check, then the new installer's bytes in installer.
bool PackInstaller(const PackCommandLine& line, PeImage& installer, size_t& payloadSize,
                   std::vector<std::string>& notes, std::string& error) {
    fs::path installerPath = BesideTool(line.installer, "Qimbal.exe");
    fs::path repackerPath = BesideTool(line.repacker, "Ostrak.exe");
    PeImage repacker;
    std::vector<uint8_t> oldPayload, payload, background;
    // The chain stops at the first refusal, and its order counts. The installer is read before the
    // repacker that is compared with it, and the output path is checked before the long work of
    // building the payload. oldPayload is not used further; reading it proves that the input is an
    // installer with a payload.
    if (!CheckDefaultFound(line.installer, installerPath, "--installer", error) ||
        !CheckDefaultFound(line.repacker, repackerPath, "--repacker", error) ||
        !ReadInstallerPayload(installerPath, installer, oldPayload, error) ||
        !CheckRepacker(repackerPath, installer, repacker, error) ||
        !CheckOutput(line, installerPath, repackerPath, error) ||
        !BuildPayload(PayloadSources{line.patchFolder, repackerPath}, payload, error, &notes) ||
        !ReadPatchBackground(line.patchFolder, background, error))
        return false;
    if (!CheckPayloadSize(payload.size(), error)) {
        error = Shown(line.patchFolder) + ": " + error;
        return false;
    }
    // Noted before the payload is moved away in the next call.
    payloadSize = payload.size();
    // Changes the image in memory only; Pack writes its bytes out afterwards. An empty background
    // means that the patch names no picture.
    if (!ReplacePayloadResource(installer, std::move(payload), error, std::move(background))) {
        error = Shown(installerPath) + ": " + error;
        return false;
    }
    return true;
}

std::string NoMemory(const PackCommandLine& line) {
    // Only Pack fills patchFolder; the other two modes have just the installer to name.
    if (line.mode != PackMode::Pack) return Shown(line.installer) + ": not enough memory to read it";
    return Shown(line.patchFolder) +
           ": not enough memory to build the new installer, whose payload is built whole in memory";
}

// Returns the exit code so that a command can print its reason and leave in a single statement.
int Refuse(const std::string& error, std::ostream& err) {
    err << "qimbal-pack: " << error << "\n";
    return kPackRefused;
}

// The check that ostrak --check makes, on the files the installer will carry.
bool CheckReplacementFiles(const PackCommandLine& line, std::ostream& out, std::string& error) {
    if (line.checkAgainst.empty()) return true;
    return CheckReplacementFolders(line.patchFolder, line.checkAgainst, line.acceptWarnings, out, error);
}

int Pack(const PackCommandLine& line, std::ostream& out, std::ostream& err) {
    PeImage installer;
    size_t payloadSize = 0;
    std::vector<std::string> notes;
    std::string error;
    bool packed = CheckReplacementFiles(line, out, error) && PackInstaller(line, installer, payloadSize, notes, error);
    // Printed even when packing was refused, since the files left out may help to explain the
    // refusal.
    for (const std::string& note : notes) out << "qimbal-pack: " << note << "\n";
    // A failed pack skips the write, so error still holds the first reason.
    if (!packed ||
        !WriteInstaller(line.output, BesideTool(line.installer, "Qimbal.exe"), installer.Bytes(), error))
        return Refuse(error, err);
    out << "qimbal-pack: wrote " << Shown(line.output) << " with a payload of " << payloadSize << " bytes\n";
    return kPackDone;
}

// The description as the installer reads it; the built-in patch has none.
int PrintDescription(const fs::path& path, const std::vector<uint8_t>& payload, std::ostream& out, std::ostream& err) {
    bool described = false;
    std::string text, error;
    PatchDescription description;
    if (!ReadPayloadDescription(payload, described, text, description, error))
        return Refuse(Shown(path) + ": " + error, err);
    // A payload without a description is a normal case, so the listing ends successfully without
    // this part.
    if (!described) return kPackDone;
    out << "\n" << kDescriptionName << ":\n" << text;
    return kPackDone;
}

void PrintEntry(const ArchiveEntry& entry, std::ostream& out) {
    // Large enough for the widest values: 20 digits of size, two times 8 hex digits and the fixed
    // characters make 44. The name has no such bound and therefore goes straight to the stream.
    char fields[64];
    std::snprintf(fields, sizeof fields, "%12llu  %08X  0x%02X  ", static_cast<unsigned long long>(entry.size),
                  unsigned(entry.crc), unsigned(entry.attributes));
    out << fields << entry.name << "\n";
}

// The table is printed before the description is read, so a faulty description still leaves the
// entries on the screen and changes only the exit code.
int List(const PackCommandLine& line, std::ostream& out, std::ostream& err) {
    PeImage installer;
    std::vector<uint8_t> payload;
    std::vector<ArchiveEntry> entries;
    std::string error;
    if (!ReadInstallerPayload(line.installer, installer, payload, error)) return Refuse(error, err);
    if (!ReadArchiveEntries(payload, entries, error)) return Refuse(Shown(line.installer) + ": " + error, err);
    out << "        size  crc32     attr  name\n";
    for (const ArchiveEntry& entry : entries) PrintEntry(entry, out);
    return PrintDescription(line.installer, payload, out, err);
}

// The window's picture that the description names, back under its name.
bool ExtractBackground(const PeImage& installer, const PatchDescription& description, const fs::path& folder,
                       std::ostream& out, std::string& error) {
    if (!description.background.Given()) return true;
    std::vector<uint8_t> file;
    fs::path target = folder / fs::u8path(description.background.value);
    std::error_code failure;
    // failure is not tested, because the write below cannot succeed without the folder and gives
    // the reason.
    fs::create_directories(target.parent_path(), failure);
    if (!BackgroundFileOf(installer, file, error) || !WriteWholeFile(target, file, error)) return false;
    out << "qimbal-pack: the window's picture written to " << Shown(target) << "\n";
    return true;
}

int Extract(const PackCommandLine& line, std::ostream& out, std::ostream& err) {
    PeImage installer;
    std::vector<uint8_t> payload;
    size_t extracted = 0;
    std::string error;
    bool described = false;
    std::string text;
    PatchDescription description;
    if (!ReadInstallerPayload(line.installer, installer, payload, error)) return Refuse(error, err);
    // The description has to be known before extracting, as it determines the name under which the
    // repacker is stored.
    if (!ReadPayloadDescription(payload, described, text, description, error))
        return Refuse(Shown(line.installer) + ": " + error, err);
    // A described patch folder is packed again as it is extracted: the
    // repacker comes from its own program file, so its entry stays out.
    std::string leftOut = described ? RepackerEntryName(description) : std::string();
    // The picture must come second: ExtractEntries accepts only a new or empty folder and would
    // refuse one that already holds it. With an empty leftOut every entry is written.
    if (!ExtractEntries(payload, line.output, extracted, error, leftOut) ||
        !ExtractBackground(installer, description, line.output, out, error))
        return Refuse(error, err);
    // The picture is not an entry of the payload, so it is not part of this number.
    out << "qimbal-pack: extracted " << extracted << " entries into " << Shown(line.output) << "\n";
    if (described)
        out << "qimbal-pack: " << kDescriptionName << " written back; the repacker " << leftOut
            << " left out, as qimbal-pack adds it from its own program file\n";
    return kPackDone;
}
}  // namespace

int RunQimbalPack(const std::vector<fs::path>& args, std::ostream& out, std::ostream& err) {
    // Declared outside the try block because the handlers need it to name the file or folder
    // concerned.
    PackCommandLine line;
    std::string error;
    if (!ParsePackCommandLine(args, line, error)) {
        err << "qimbal-pack: " << error << "\n" << kPackUsage;
        return kPackMisused;
    }
    // The payload and the new program are built whole in memory, and an
    // installer is read whole, which a 32-bit qimbal-pack.exe can run out of
    // below the payload's limit: that is a refusal too, not a crash.
    try {
        switch (line.mode) {
        case PackMode::Pack: return Pack(line, out, err);
        case PackMode::List: return List(line, out, err);
        case PackMode::Extract: return Extract(line, out, err);
        }
    } catch (const std::bad_alloc&) {
        return Refuse(NoMemory(line), err);
    } catch (const std::length_error&) {  // more than a 32-bit program's vector holds
        return Refuse(NoMemory(line), err);
    }
    // Reached only if mode holds none of the three values that the switch handles.
    return kPackMisused;
}
