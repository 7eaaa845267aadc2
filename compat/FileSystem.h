#pragma once
// The few questions about files and folders that the exporter asks before it
// writes, so that it never writes into the asset file or its backup.
#include "CString.h"

bool PathExists(const char* path);
bool FolderExists(const char* path);
bool CreateFolder(const char* path);
// A symbolic link (Linux) or reparse point (Windows): never written through.
bool IsLink(const char* path);
// True when both paths name the same file: the same file identity if both
// exist, else the same name in the same folder.
bool SameLocation(const char* a, const char* b);
