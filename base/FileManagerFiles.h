#pragma once
// Files that file managers leave in folders on their own (Windows Explorer's
// Thumbs.db and desktop.ini, the Mac Finder's .DS_Store). They are nobody's
// patch data: the pack ignores them, the check and qimbal-pack pass over them
// with a note.
#include <string>

// True when the last component of path (either separator) is such a file, in any case.
bool IsFileManagerFile(const std::string& path);

// The note that says so, after the file's name.
extern const char kFileManagerFileNote[];
