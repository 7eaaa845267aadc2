#pragma once
// ostrak-export --apply-fonts: the font files of the replacement folder
// turned into the replacement files that the repacker reads for Font objects.
#include "CommandLine.h"

int RunFontsApply(const ExportCommand& command);
