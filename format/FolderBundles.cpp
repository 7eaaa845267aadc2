#include "FolderBundles.h"

#include "InnerFileContainer.h"
#include "FileSystem.h"

#include <algorithm>

void FolderBundles::IndexFolder() {
    m_indexed = true;
    std::vector<CStringA> names;
    const CStringA folder = m_folder.IsEmpty() ? CStringA("./") : m_folder;
    if (!ListFolderFiles(folder, names)) return;
    // In name order, so that where two bundles hold one name the same one is
    // read every time, and a bundle before the repacker's backup of it (its
    // name and "_bak"), which holds the original of the inner file.
    std::sort(names.begin(), names.end());
    for (const CStringA& name : names) {
        const CStringA path = m_folder + name;
        if (path == m_ownPath) continue;
        CFile file;
        if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite)) continue;
        std::unique_ptr<InnerFileContainer> container = ContainerFor(file);
        std::vector<CStringA> inner;
        CStringA reason;
        // A file that is no bundle, or one whose directory does not read, holds nothing to find.
        if (!container || !container->ReadInnerNames(file, inner, reason)) continue;
        for (const CStringA& innerName : inner) m_bundleOfName.emplace(innerName.GetString(), path);
    }
}

CFile* FolderBundles::Find(const CStringA& name) {
    auto open = m_open.find(name.GetString());
    if (open != m_open.end()) return open->second ? &open->second->File() : nullptr;
    if (!m_indexed) IndexFolder();
    std::unique_ptr<AssetSource>& source = m_open[name.GetString()];
    auto bundle = m_bundleOfName.find(name.GetString());
    if (bundle == m_bundleOfName.end()) return nullptr;
    source.reset(new AssetSource);
    Failure failure;
    if (!source->Open(bundle->second, name, true, failure)) {
        source.reset();
        return nullptr;
    }
    return &source->File();
}
