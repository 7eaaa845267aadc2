#include "PackCommands.h"

#include "AnsiPath.h"
#include "ArchiveReader.h"
#include "CheckReport.h"
#include "PatchCheck.h"
#include "Extraction.h"
#include "PayloadLimits.h"
#include "PayloadResource.h"
#include "PayloadWriter.h"
#include "ProgramKind.h"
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
    if (given.empty() && !fs::is_regular_file(resolved, failure)) {
        error = Shown(resolved) + ": missing; qimbal-pack looks beside itself unless " + option + " names one";
        return false;
    }
    return true;
}

bool IsSameFile(const fs::path& a, const fs::path& b) {
    std::error_code failure;
    return fs::equivalent(a, b, failure) && !failure;
}

bool IsInside(const fs::path& path, const fs::path& folder) {
    std::error_code failure;
    fs::path inner = fs::weakly_canonical(fs::absolute(path, failure), failure);
    fs::path outer = fs::weakly_canonical(fs::absolute(folder, failure), failure);
    if (failure) return false;
    fs::path relative = inner.lexically_relative(outer);
    return !relative.empty() && *relative.begin() != "..";
}

// The new installer replaces none of the files it is made from.
bool CheckOutput(const PackCommandLine& line, const fs::path& installer, const fs::path& repacker,
                 std::string& error) {
    if (IsSameFile(line.output, installer)) {
        error = Shown(line.output) + ": is the input installer " + Shown(installer) + "; write the new one elsewhere";
        return false;
    }
    if (IsSameFile(line.output, repacker)) {
        error = Shown(line.output) + ": is the repacker " + Shown(repacker) + "; write the new installer elsewhere";
        return false;
    }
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
    partial += ".part";
    std::error_code failure;
    if (!WriteWholeFile(partial, bytes, error)) {
        fs::remove(partial, failure);
        return false;
    }
    fs::permissions(partial, fs::status(input, failure).permissions(), failure);
    fs::rename(partial, output, failure);
    if (failure) {
        error = Shown(output) + ": cannot be replaced (" + failure.message() + ")";
        fs::remove(partial, failure);
        return false;
    }
    return true;
}

bool CheckRepacker(const fs::path& path, const PeImage& installer, PeImage& repacker, std::string& error) {
    if (!ReadProgram(path, repacker, error)) return false;
    if (!CheckRepackerKind(repacker, installer, error)) {
        error = Shown(path) + ": " + error;
        return false;
    }
    return true;
}

// Every check, then the new installer's bytes in installer.
bool PackInstaller(const PackCommandLine& line, PeImage& installer, size_t& payloadSize, std::string& error) {
    fs::path installerPath = BesideTool(line.installer, "Qimbal.exe");
    fs::path repackerPath = BesideTool(line.repacker, "Ostrak.exe");
    PeImage repacker;
    std::vector<uint8_t> oldPayload, payload;
    if (!CheckDefaultFound(line.installer, installerPath, "--installer", error) ||
        !CheckDefaultFound(line.repacker, repackerPath, "--repacker", error) ||
        !ReadInstallerPayload(installerPath, installer, oldPayload, error) ||
        !CheckRepacker(repackerPath, installer, repacker, error) ||
        !CheckOutput(line, installerPath, repackerPath, error) ||
        !BuildPayload(PayloadSources{line.patchFolder, repackerPath}, payload, error))
        return false;
    if (!CheckPayloadSize(payload.size(), error)) {
        error = Shown(line.patchFolder) + ": " + error;
        return false;
    }
    payloadSize = payload.size();
    if (!ReplacePayloadResource(installer, std::move(payload), error)) {
        error = Shown(installerPath) + ": " + error;
        return false;
    }
    return true;
}

// The payload's entries, read through the installer's resources.
bool ReadEntries(const fs::path& path, std::vector<ArchiveEntry>& entries, std::string& error) {
    PeImage installer;
    std::vector<uint8_t> payload;
    if (!ReadInstallerPayload(path, installer, payload, error)) return false;
    if (!ReadArchiveEntries(payload, entries, error)) {
        error = Shown(path) + ": " + error;
        return false;
    }
    return true;
}

std::string NoMemory(const PackCommandLine& line) {
    if (line.mode != PackMode::Pack) return Shown(line.installer) + ": not enough memory to read it";
    return Shown(line.patchFolder) +
           ": not enough memory to build the new installer, whose payload is built whole in memory";
}

int Refuse(const std::string& error, std::ostream& err) {
    err << "qimbal-pack: " << error << "\n";
    return kPackRefused;
}

// A check that found no replacement file has vouched for nothing: the folder
// was not there, or could not be read, or the asset file could not be.
bool ReplacementFileChecked(const CheckResult& result) {
    for (const CheckFinding& finding : result.findings)
        if (finding.hasFile) return true;
    return false;
}

// The check that ostrak --check makes, on the files the installer will carry.
bool CheckReplacementFiles(const PackCommandLine& line, std::ostream& out, std::string& error) {
    if (line.checkAgainst.empty()) return true;
    std::error_code failure;
    if (!fs::is_regular_file(line.checkAgainst, failure)) {
        error = Shown(line.checkAgainst) + ": missing; --check-against names the game's asset file";
        return false;
    }
    fs::path folder = line.patchFolder / fs::u8path(PatchReplacementFolder());
    std::string assetFile, folderPath;
    if (!AnsiPathOf(line.checkAgainst, assetFile, error) || !AnsiPathOf(folder, folderPath, error)) return false;
    // The check reads its folder path with a separator at its end.
    if (!folderPath.empty() && folderPath.back() != '/' && folderPath.back() != '\\')
        folderPath += folder.preferred_separator == L'\\' ? "\\" : "/";
    CheckResult result = PatchCheck(assetFile.c_str(), folderPath.c_str()).Run();
    out << FormatCheckText(result);
    const int errors = result.Count(CheckStatus::Error);
    if (!ReplacementFileChecked(result)) {
        error = "the check against " + Shown(line.checkAgainst) + " found no replacement file to check in " +
                Shown(folder) + "; nothing was written";
        return false;
    }
    if (errors == 0) return true;
    error = "the check against " + Shown(line.checkAgainst) + " found " + std::to_string(errors) +
            " error(s) in the patch's replacement files; nothing was written";
    return false;
}

int Pack(const PackCommandLine& line, std::ostream& out, std::ostream& err) {
    PeImage installer;
    size_t payloadSize = 0;
    std::string error;
    if (!CheckReplacementFiles(line, out, error) || !PackInstaller(line, installer, payloadSize, error) ||
        !WriteInstaller(line.output, BesideTool(line.installer, "Qimbal.exe"), installer.Bytes(), error))
        return Refuse(error, err);
    out << "qimbal-pack: wrote " << Shown(line.output) << " with a payload of " << payloadSize << " bytes\n";
    return kPackDone;
}

void PrintEntry(const ArchiveEntry& entry, std::ostream& out) {
    char fields[64];
    std::snprintf(fields, sizeof fields, "%12llu  %08X  0x%02X  ", static_cast<unsigned long long>(entry.size),
                  unsigned(entry.crc), unsigned(entry.attributes));
    out << fields << entry.name << "\n";
}

int List(const PackCommandLine& line, std::ostream& out, std::ostream& err) {
    std::vector<ArchiveEntry> entries;
    std::string error;
    if (!ReadEntries(line.installer, entries, error)) return Refuse(error, err);
    out << "        size  crc32     attr  name\n";
    for (const ArchiveEntry& entry : entries) PrintEntry(entry, out);
    return kPackDone;
}

int Extract(const PackCommandLine& line, std::ostream& out, std::ostream& err) {
    PeImage installer;
    std::vector<uint8_t> payload;
    size_t extracted = 0;
    std::string error;
    if (!ReadInstallerPayload(line.installer, installer, payload, error)) return Refuse(error, err);
    if (!ExtractEntries(payload, line.output, extracted, error)) return Refuse(error, err);
    out << "qimbal-pack: extracted " << extracted << " entries into " << Shown(line.output) << "\n";
    return kPackDone;
}
}  // namespace

int RunQimbalPack(const std::vector<fs::path>& args, std::ostream& out, std::ostream& err) {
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
    return kPackMisused;
}
