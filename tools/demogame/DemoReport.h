#pragma once
// What an installation changed in a game folder, compared with a pristine copy:
// the replaced objects of the asset file with their sizes and first texts, the
// font bundle, the backup and whatever the installer should have removed.
#include "SerializedFileBuilder.h"

#include <ostream>
#include <string>

// The objects of installed that differ from pristine, one line each. Returns how
// many differ; throws std::runtime_error when either file does not parse or the
// two hold different object counts.
int ReportChangedObjects(const Bytes& pristine, const Bytes& installed, std::ostream& out);

// The whole report for two game folders. Returns false when a file it needs is missing.
bool ReportInstallation(const std::string& gameFolder, const std::string& pristineFolder, std::ostream& out);

// The ID and EN columns of a text table's first row after its header, or the
// first line of any other text, without its line end.
std::string FirstTextLine(const std::string& text);
