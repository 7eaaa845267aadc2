// Stands in for the repacker in the installation's tests, run as the
// installation runs it: "-in <asset file>...". It checks what the real
// repacker needs (its arguments, each replacement folder still in place), then
// ends with the code in the environment variable QIMBAL_STAND_IN_EXIT (0 when
// unset). On 0 it prints the progress texts of a rebuild of four objects,
// rewrites each asset file, as a rebuild does, and prints each file's result
// line; on any other code it leaves them alone, as a failed pack restores
// them. With QIMBAL_STAND_IN_FAIL_AT=<n> it keeps backups as the repacker
// does (the asset file given its hidden "_bak" as a second name on its first
// pack, and over the backup when it is not the rebuild of it, as after a game
// update; the record "_packed" of each rebuild, and each rebuild made from the
// backup, put in place in one step) and fails the n-th file (from 1; 0: none),
// which it leaves alone, going on with the others and ending with code 1.
#include "RepackProgressText.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {
const int kWrongArguments = 3;
const int kNoReplacements = 4;
const int kCannotWrite = 5;

std::string NameOf(const std::string& path) { return path.substr(path.find_last_of('\\') + 1); }

std::string ReadAll(const std::string& path) {
    std::string text;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return "(missing)";
    char buffer[256];
    size_t read;
    while ((read = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, read);
    std::fclose(file);
    return text;
}

bool Write(const std::string& path, const std::string& text) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    std::fputs(text.c_str(), file);
    return std::fclose(file) == 0;
}

void PrintResult(bool done, const std::string& path) {
    std::printf("%s%s\r\n", done ? kRepackDoneLabel936 : kRepackFailedLabel936, NameOf(path).c_str());
    std::fflush(stdout);
}

// Puts a new file's content in place in one step, as the repacker does.
bool Replace(const std::string& path, const std::string& text) {
    const std::string written = path + "_new";
    if (!Write(written, text)) return false;
    ::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    return ::MoveFileExA(written.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
}

// As the repacker packs: the original (on the first pack, or a game update)
// given the backup's name as a second name, the record of the rebuild put in
// place, then the rebuild from the backup.
int PackWithBackups(int argc, char* argv[], int failing) {
    int code = 0;
    for (int i = 2; i < argc; ++i) {
        std::string asset = argv[i], backup = asset + "_bak", record = asset + "_packed";
        std::printf(kRepackProgressFormat, 50);
        if (i - 1 == failing) {
            PrintResult(false, asset);
            code = 1;
            continue;
        }
        bool firstPack = ::GetFileAttributesA(backup.c_str()) == INVALID_FILE_ATTRIBUTES;
        // An asset file that is not this rebuild of its backup is a game update: it becomes the backup.
        bool update = !firstPack && ReadAll(asset) != "rebuilt from " + ReadAll(backup);
        if (firstPack || update) {
            const std::string second = backup + "_new";
            ::DeleteFileA(second.c_str());
            if (!::CreateHardLinkA(second.c_str(), asset.c_str(), nullptr)) return kCannotWrite;
            ::SetFileAttributesA(backup.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (!::MoveFileExA(second.c_str(), backup.c_str(), MOVEFILE_REPLACE_EXISTING)) return kCannotWrite;
        }
        const std::string rebuild = "rebuilt from " + ReadAll(backup);
        if (!Replace(record, "the record of " + rebuild)) return kCannotWrite;
        ::SetFileAttributesA(record.c_str(), FILE_ATTRIBUTE_HIDDEN);
        if (!Replace(asset, rebuild)) return kCannotWrite;
        ::SetFileAttributesA(backup.c_str(), FILE_ATTRIBUTE_HIDDEN);
        PrintResult(true, asset);
    }
    return code;
}
}  // namespace

// With QIMBAL_STAND_IN_ERROR=<system error> the failure's cause is the
// system's words for that error, as the repacker gives a failed write's.
std::string CauseOfFailure() {
    const char* error = std::getenv("QIMBAL_STAND_IN_ERROR");
    if (!error) return "the stand-in was told to fail";
    char* text = nullptr;
    DWORD length = ::FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                        FORMAT_MESSAGE_IGNORE_INSERTS,
                                    nullptr, DWORD(std::atoi(error)), 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string words = length > 0 && text ? std::string(text, length) : std::string("system error");
    if (text) ::LocalFree(text);
    while (!words.empty() && (words.back() == '\n' || words.back() == '\r' || words.back() == '.')) words.pop_back();
    return "it could not be written: " + words;
}

int main(int argc, char* argv[]) {
    if (argc < 3 || std::strcmp(argv[1], "-in") != 0) return kWrongArguments;
    for (int i = 2; i < argc; ++i) {
        DWORD folder = ::GetFileAttributesA((std::string(argv[i]) + "_unpak").c_str());
        if (folder == INVALID_FILE_ATTRIBUTES || !(folder & FILE_ATTRIBUTE_DIRECTORY)) return kNoReplacements;
    }

    const char* code = std::getenv("QIMBAL_STAND_IN_EXIT");
    int exitCode = code ? std::atoi(code) : 0;
    if (exitCode != 0) {
        // As the repacker reports a failed file: why on its standard error,
        // then the result line.
        std::fprintf(stderr, "%s: the asset file %s: %s\n", NameOf(argv[2]).c_str(), argv[2], CauseOfFailure().c_str());
        PrintResult(false, argv[2]);
        return exitCode;
    }
    if (const char* failing = std::getenv("QIMBAL_STAND_IN_FAIL_AT")) return PackWithBackups(argc, argv, std::atoi(failing));
    for (int percent = 25; percent <= 100; percent += 25) {
        std::printf(kRepackProgressFormat, percent);
        std::fflush(stdout);
    }
    for (int i = 2; i < argc; ++i) {
        if (!Write(argv[i], "rebuilt")) return kCannotWrite;
        PrintResult(true, argv[i]);
    }
    return 0;
}
