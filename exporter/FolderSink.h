#pragma once
// Writes replacement files into a folder. It never replaces a guarded file
// (the asset file and its backup), never writes through a link, and keeps a
// file that already exists unless told to replace it: a translator's edited
// files must not be lost to a second export. A file left incomplete, because
// the asset file or the disk failed part-way, is removed: a later export would
// keep it and the repacker would pack it.
#include "Exporter.h"

// Makes the folder where it does not exist; refuses one that is the asset
// file or its backup, or exists as something else.
bool PrepareExportFolder(const CStringA& folder, const CStringA& assetFile, const CStringA& backup, Failure& failure);

class FolderSink : public ExportSink {
public:
    FolderSink(const CStringA& folder, bool overwrite);

    void Guard(const CStringA& path) { m_guarded.push_back(path); }
    // Whether path is one of the guarded files.
    bool IsGuarded(const CStringA& path) const;
    const CStringA& Folder() const { return m_folder; }

    Result WriteFile(const CStringA& fileName, FileContent& content, Failure& failure) override;
    // The names of the files written, and of those kept as they were, in order.
    const std::vector<CStringA>& WrittenFiles() const { return m_written; }
    const std::vector<CStringA>& KeptFiles() const { return m_kept; }

private:
    Result Place(const CStringA& fileName, FileContent& content, Failure& failure);
    Result WriteContent(const CStringA& path, FileRole role, FileContent& content, Failure& failure);

    CStringA m_folder;  // ends with a separator
    bool m_overwrite;
    std::vector<CStringA> m_guarded;
    std::vector<CStringA> m_written, m_kept;
};
