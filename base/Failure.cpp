/*
 * Builds the message of a failure from the role of the file, its path and the cause.
 */
#include "Failure.h"

const char* RoleName(FileRole role) {
    switch (role) {
    case FileRole::Backup: return "the backup";
    case FileRole::AssetFile: return "the asset file";
    case FileRole::ReplacementFile: return "the replacement file";
    case FileRole::TextBoxFile: return "the text-box file";
    case FileRole::ReplacementFolder: return "the replacement folder";
    case FileRole::PoFile: return "the PO file";
    case FileRole::Record: return "the record of the pack";
    case FileRole::None: break;
    }
    return "";
}

CStringA Failure::Text() const {
    // Without a role the path is left out too, even if At has set one.
    if (m_role == FileRole::None) return m_cause;
    CStringA text = RoleName(m_role);
    if (!m_path.IsEmpty()) text += " " + m_path;
    return text + ": " + m_cause;
}
