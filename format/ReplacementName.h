#pragma once
// The names under which replacement files are looked up in the replacement
// folder. The repacker reads files by these names; the exporter writes them.
#include "CString.h"
#include "ObjectClasses.h"

#include <cstdint>

// "<index>_<name><ending>", the file of a class that is looked up by its name.
CStringA NamedReplacementName(uint32_t index, const CStringA& name, const ObjectClass& objectClass);
// "<index>_type_<typeId>", the whole-object file.
CStringA WholeObjectReplacementName(uint32_t index, int32_t typeId);
// False for a name that could lead a look-up out of the replacement folder
// (a separator, a drive colon or a NUL byte); such a name matches no file.
bool IsPlainFileName(const CStringA& fileName);
