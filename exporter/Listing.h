#pragma once
// The object listing: one line per object for people, or JSON for scripts.
#include "Exporter.h"
#include "ObjectNaming.h"

#include <string>

// The class name of each planned object's script, by position in the plans;
// empty for objects that are no scripts and where the script is not found.
typedef std::vector<CStringA> ScriptClasses;
// Reads each script object's pointer to its script, and the script, in this
// file or in one it names among its externals: another inner file of its
// bundle (siblings), or one of the same folder (assetPath).
ScriptClasses FindScriptClasses(CFile& assetFile, const CStringA& assetPath, const std::vector<ObjectPlan>& plans,
                                SiblingFiles* siblings = nullptr);

// Tab-separated: index, path id, type id, class, size, name, replacement file, round trip.
std::string FormatListingText(const std::vector<ObjectPlan>& plans, const ExportOptions& options,
                              const ScriptClasses& scripts = ScriptClasses());
// An array with one object per line.
std::string FormatListingJson(const std::vector<ObjectPlan>& plans, const ExportOptions& options,
                              const ScriptClasses& scripts = ScriptClasses());
// The class column: the engine's class name, a script's class after it.
std::string ClassColumn(const ObjectPlan& plan, const ScriptClasses& scripts, size_t position);

// "exact", "not exact" or "not written".
const char* VerdictName(Verdict verdict);
