#pragma once
// What --apply-images and --apply-fonts share: the objects read from the
// file the pack rebuilds from, and replacement files made from a
// translator's own file (a picture, a font), where one that was written
// after its source is the translator's own work and stays.
#include "AssetSource.h"
#include "CFile.h"
#include "Failure.h"
#include "FolderSink.h"
#include "MetadataImage.h"
#include "ObjectPlan.h"

#include <vector>

// The asset file, or its backup where the pack made one, opened and planned;
// in a bundle, its serialized file (the one, or the one named).
class DerivedSource {
public:
    // False, with the failure naming the file.
    bool Open(const CStringA& assetFile, const CStringA& innerFile, Failure& failure);
    CFile& File() { return m_source.File(); }
    // The replacement folder the pack reads for it.
    const CStringA& Folder() const { return m_folder; }
    const SerializedFile& Serialized() const { return m_metadata.File(); }
    const std::vector<ObjectPlan>& Plans() const { return m_plans; }
    // A failure of the asset file's reads, named by the file read.
    Failure Named(const Failure& failure) const;

private:
    CStringA m_path;
    FileRole m_role = FileRole::AssetFile;
    AssetSource m_source;
    CStringA m_folder;
    MetadataImage m_metadata;
    std::vector<ObjectPlan> m_plans;
};

// True when the replacement file exists and was written after its source,
// which --overwrite alone then replaces.
bool KeepsNewerFile(const CStringA& path, const CStringA& source, bool overwrite);
