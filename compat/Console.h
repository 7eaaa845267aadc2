#pragma once
// Console output. The programs' texts are written in UTF-8 in the sources; on
// Windows they reach the console as bytes of code page 936, on Linux as UTF-8.

// Writes a text from the sources (UTF-8) to standard output, converted.
void ConsoleWriteText(const char* utf8);
// Writes bytes that are already in the system's code page (file names) as they are.
void ConsoleWriteBytes(const char* bytes);
// Ends a line: CR LF on Windows, LF on Linux. Standard output is binary on
// Windows, so the texts' own CR LF reach the console as they stand.
void ConsoleEndLine();
void ConsoleFlush();
