#pragma once
// The files that textures of the later engines keep their image data in: a
// ".resS" stream named by the texture's stream reference, beside the asset
// file ("sharedassets0.assets.resS") or inside the same bundle
// ("archive:/CAB-…/CAB-….resS"). Each is opened once and held.
#include "AssetSource.h"
#include "CFile.h"

#include <map>
#include <memory>
#include <string>

class TextureStreams {
public:
    // The asset file's path, as given on the command line; source, when a bundle, holds the streams.
    TextureStreams(AssetSource& source, const CStringA& assetPath) : m_source(source), m_assetPath(assetPath) {}
    // The file the reference's path names, or null with the cause naming it.
    CFile* Find(const CStringA& streamPath, CStringA& cause);

private:
    AssetSource& m_source;
    CStringA m_assetPath;
    std::map<std::string, std::unique_ptr<CFile>> m_open;
};

// The last part of a stream reference's path: the file's own name.
CStringA StreamFileName(const CStringA& streamPath);
