#pragma once
// ostrak-export --apply-images: the PNG pictures of the replacement folder
// turned into the DDS files that the repacker reads.
#include "CommandLine.h"

int RunImagesApply(const ExportCommand& command);
