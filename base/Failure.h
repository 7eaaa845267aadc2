#pragma once
// Why an operation failed, in one shape for the repacker, the exporter and
// the tools: the file it concerns, named by its role and, where known, its
// path, and the cause (the system's own error text where the system said why).
#include "CString.h"

enum class FileRole { None, Backup, AssetFile, ReplacementFile, TextBoxFile, ReplacementFolder, PoFile, Record };

class Failure {
public:
    Failure() {}
    Failure(FileRole role, const CStringA& cause) : m_role(role), m_cause(cause) {}

    bool IsSet() const { return !m_cause.IsEmpty(); }
    FileRole Role() const { return m_role; }
    const CStringA& Path() const { return m_path; }
    const CStringA& Cause() const { return m_cause; }
    // The path of the file, for a failure found where only its role was known.
    Failure& At(const CStringA& path) { m_path = path; return *this; }

    // "the backup <path>: <cause>", "the replacement file <path>: <cause>";
    // only the cause for a failure that concerns no file.
    CStringA Text() const;

private:
    FileRole m_role = FileRole::None;
    CStringA m_path;
    CStringA m_cause;
};

// "the backup", "the asset file", "the replacement file", ...
const char* RoleName(FileRole role);
