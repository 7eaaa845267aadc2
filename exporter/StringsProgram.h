#pragma once
// The command line's strings modes: --strings and --apply-strings.
#include "CommandLine.h"

int RunStringsExport(const ExportCommand& command);
int RunStringsApply(const ExportCommand& command);
