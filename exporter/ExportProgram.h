#pragma once
// The exporter program: the command line, the asset file opened, and the
// listing or the export into the replacement folder.
#include "Exporter.h"

int RunExportProgram(int argc, const char* const argv[]);
