/*
 * Resolves a texture's stream path to an open file, by the last part of that path alone. Find
 * looks first among the files already held, then in the bundle's entries or, without a bundle, in
 * the asset file's folder. The map keeps ownership of what it returns.
 */
#include "TextureStreams.h"

CStringA StreamFileName(const CStringA& streamPath) {
    int slash = streamPath.ReverseFind('/');
    int backslash = streamPath.ReverseFind('\\');
    // With neither separator this stays -1, and the path comes back whole.
    if (backslash > slash) slash = backslash;
    return slash < 0 ? streamPath : streamPath.Mid(slash + 1);
}

CFile* TextureStreams::Find(const CStringA& streamPath, CStringA& cause) {
    const CStringA name = StreamFileName(streamPath);
    auto open = m_open.find(name.GetString());
    if (open != m_open.end()) return open->second.get();
    if (m_source.IsBundle()) {
        for (const BundleEntry& entry : m_source.Entries()) {
            if (entry.name != name) continue;
            std::unique_ptr<CFile>& file = m_open[name.GetString()];
            file.reset(new BundleEntryFile(m_source.Body(), entry));
            return file.get();
        }
        cause = "the bundle holds no file " + name + " that its texture's data streams from";
        return nullptr;
    }
    int slash = m_assetPath.ReverseFind('/');
    int backslash = m_assetPath.ReverseFind('\\');
    if (backslash > slash) slash = backslash;
    const CStringA path = (slash < 0 ? CStringA() : m_assetPath.Left(slash + 1)) + name;
    std::unique_ptr<CFile> file(new CFile);
    CFileException error;
    if (!file->Open(path, CFile::modeRead | CFile::shareDenyWrite, &error)) {
        cause = "cannot open " + path + ", the file its texture's data streams from (" + FileErrorText(error) + ")";
        return nullptr;
    }
    // Taken before the move leaves file null. Failures are not held, so the next call tries the
    // name again.
    CFile* held = file.get();
    m_open[name.GetString()] = std::move(file);
    return held;
}
