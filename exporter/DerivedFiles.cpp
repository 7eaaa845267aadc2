/*
 * Opens the file that objects are read from, the backup if there is one, plans its objects, and
 * decides when an existing replacement file outlives its source. Opening comes first: it fills the
 * path, role, folder, metadata and plans that the accessors hand out, and stops at the first step
 * that fails.
 */
#include "DerivedFiles.h"

#include "AssetPaths.h"
#include "FileSystem.h"
#include "ObjectPlanner.h"

#include <cstdio>
#include <filesystem>

bool DerivedSource::Open(const CStringA& assetFile, const CStringA& innerFile, Failure& failure) {
    // The pack rebuilds from the backup once there is one, so the objects are read from it.
    const CStringA backup = BackupPathOf(assetFile);
    m_path = FileExists(backup) ? backup : assetFile;
    m_role = m_path == backup ? FileRole::Backup : FileRole::AssetFile;
    // Path and role are set before this call because Named needs them to turn an AssetFile failure
    // into one that names the file read.
    if (!m_source.Open(m_path, innerFile, true, failure)) {
        failure = Named(failure);
        return false;
    }
    // Derived from assetFile, not m_path, so reading the backup does not change the folder.
    m_folder = ForInnerFile(DeriveAssetPaths(assetFile).unpakFolder, m_source, "/");
    CFile& file = m_source.File();
    CStringA cause;
    if (!m_metadata.Load(file, cause)) {
        failure = m_metadata.OutOfMemory() ? Failure(FileRole::None, cause) : Failure(m_role, cause).At(m_path);
        return false;
    }
    ObjectPlanner planner(m_metadata.File(), file);
    if (!planner.PlanAll(m_plans)) {
        failure = Failure(m_role, planner.Error()).At(m_path);
        return false;
    }
    return true;
}

Failure DerivedSource::Named(const Failure& failure) const {
    if (failure.Role() != FileRole::AssetFile) return failure;
    return Failure(m_role, failure.Cause()).At(m_path);
}

bool KeepsNewerFile(const CStringA& path, const CStringA& source, bool overwrite) {
    if (overwrite || !FileExists(path)) return false;
    std::error_code error;
    const auto time = std::filesystem::last_write_time(std::filesystem::path(path.GetString()), error);
    if (error) return false;
    const auto sourceTime = std::filesystem::last_write_time(std::filesystem::path(source.GetString()), error);
    // Equal times count as not newer, so the file may be replaced.
    if (error || time <= sourceTime) return false;
    std::printf("kept %s: it is newer than %s; --overwrite replaces it\n", path.GetString(), source.GetString());
    return true;
}
