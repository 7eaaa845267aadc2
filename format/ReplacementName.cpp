#include "ReplacementName.h"

#include <cstring>

const char kTextBoxFileName[] = "txt.txtbox";

const char* NamedReplacementEnding(int32_t typeId) {
    switch (typeId) {
    case 28: return ".dds";
    case 48: return ".code";
    case 49: return ".xml";
    case 128: return ".font";
    default: return nullptr;
    }
}

CStringA NamedReplacementName(uint32_t index, const CStringA& name, int32_t typeId) {
    const char* ending = NamedReplacementEnding(typeId);
    CStringA fileName;
    fileName.Format("%u_", static_cast<unsigned>(index));
    fileName += name;
    fileName += ending ? ending : "";
    return fileName;
}

CStringA WholeObjectReplacementName(uint32_t index, int32_t typeId) {
    CStringA fileName;
    fileName.Format("%u_type_%d", static_cast<unsigned>(index), static_cast<int>(typeId));
    return fileName;
}

bool IsPlainFileName(const CStringA& fileName) {
    if (std::strlen(fileName) != static_cast<size_t>(fileName.GetLength())) return false;
    return fileName.Find('/') < 0 && fileName.Find('\\') < 0 && fileName.Find(':') < 0;
}
