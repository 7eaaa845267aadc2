/*
 * Builds the names of replacement files from an object's index and its name or type id, and tells
 * whether a name stays within one folder.
 */
#include "ReplacementName.h"

#include <cstring>

CStringA NamedReplacementName(uint32_t index, const CStringA& name, const ObjectClass& objectClass) {
    CStringA fileName;
    fileName.Format("%u_", static_cast<unsigned>(index));
    fileName += name;
    // A class without an ending has a null pointer here.
    fileName += objectClass.ending ? objectClass.ending : "";
    return fileName;
}

CStringA WholeObjectReplacementName(uint32_t index, int32_t typeId) {
    CStringA fileName;
    fileName.Format("%u_type_%d", static_cast<unsigned>(index), static_cast<int>(typeId));
    return fileName;
}

bool IsPlainFileName(const CStringA& fileName) {
    // strlen stops at the first NUL, whereas GetLength counts past it, so unequal results reveal
    // one inside the name.
    if (std::strlen(fileName) != static_cast<size_t>(fileName.GetLength())) return false;
    return fileName.Find('/') < 0 && fileName.Find('\\') < 0 && fileName.Find(':') < 0;
}
