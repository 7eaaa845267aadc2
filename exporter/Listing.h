#pragma once
// The object listing: one line per object for people, or JSON for scripts.
#include "Exporter.h"

#include <string>

// Tab-separated: index, path id, type id, size, name, replacement file, round trip.
std::string FormatListingText(const std::vector<ObjectPlan>& plans, const ExportOptions& options);
// An array with one object per line.
std::string FormatListingJson(const std::vector<ObjectPlan>& plans, const ExportOptions& options);

// "exact", "not exact" or "not written".
const char* VerdictName(Verdict verdict);
