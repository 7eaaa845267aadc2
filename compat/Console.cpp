#include "Console.h"

#include <cstdio>
#include <string>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace {
const UINT kConsoleCodePage = 936;

std::string Utf8ToCodePage(const char* utf8, UINT codePage) {
    int wideLength = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
    if (wideLength <= 0) return utf8;
    std::wstring wide(static_cast<size_t>(wideLength), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8, -1, &wide[0], wideLength);
    int length = WideCharToMultiByte(codePage, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
    if (length <= 0) return utf8;
    std::string out(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(codePage, 0, wide.c_str(), -1, &out[0], length, nullptr, nullptr);
    out.resize(static_cast<size_t>(length - 1));
    return out;
}

// In text mode the run-time library would turn every LF into CR LF, and a
// text's own CR LF into CR CR LF. Asked at every write: the descriptor behind
// standard output can be replaced while the program runs.
void UseBinaryOutput() {
    std::fflush(stdout);
    _setmode(_fileno(stdout), _O_BINARY);
}
}  // namespace

void ConsoleWriteText(const char* utf8) {
    UseBinaryOutput();
    std::string bytes = Utf8ToCodePage(utf8, kConsoleCodePage);
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
}
void ConsoleWriteBytes(const char* bytes) {
    UseBinaryOutput();
    std::fputs(bytes, stdout);
}

void ConsoleEndLine() { ConsoleWriteBytes("\r\n"); }
#else
void ConsoleWriteText(const char* utf8) { std::fputs(utf8, stdout); }
void ConsoleWriteBytes(const char* bytes) { std::fputs(bytes, stdout); }
void ConsoleEndLine() { std::fputc('\n', stdout); }
#endif

void ConsoleFlush() { std::fflush(stdout); }
