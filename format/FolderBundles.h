#pragma once
// The bundles of one folder, searched for a serialized inner file by its
// name: a file names another by "archive:/CAB-x/CAB-x", and an Addressables
// build keeps the bundle that holds CAB-x beside it under a name of its own
// (the localisation tables' shared keys in "…-shared_assets_all.bundle").
// Each bundle's directory is read alone, once, in either family (a web
// bundle's LZMA body decoded only as far as its directory); only the bundle
// that holds the name is decoded, into a scratch file as any bundle the
// export reads.
#include "AssetSource.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class FolderBundles {
public:
    // folder ends with a separator (or is empty: the current folder);
    // ownPath, the bundle being read, is not searched again.
    FolderBundles(const CStringA& folder, const CStringA& ownPath) : m_folder(folder), m_ownPath(ownPath) {}

    // The inner file of that name in a bundle of the folder, open to read and
    // owned by this object; null where none holds it or it does not decode.
    CFile* Find(const CStringA& name);

private:
    void IndexFolder();

    CStringA m_folder;
    CStringA m_ownPath;
    bool m_indexed = false;
    std::map<std::string, CStringA> m_bundleOfName;  // inner name -> bundle path
    std::map<std::string, std::unique_ptr<AssetSource>> m_open;  // by inner name; null where it failed
};
