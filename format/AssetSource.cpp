#include "AssetSource.h"

#include "FileReadAt.h"

#include <stdexcept>

bool AssetSource::Open(const CStringA& path, const CStringA& innerName, bool chooseFile, Failure& failure,
                       UINT shareMode) {
    if (!m_file.Open(path, CFile::modeRead | shareMode)) {
        failure = Failure(FileRole::AssetFile, "cannot open the file");
        return false;
    }
    m_isBundle = IsBundleFile(m_file);
    if (!m_isBundle) {
        if (!innerName.IsEmpty()) {
            failure = Failure(FileRole::AssetFile, "--file names a file inside a bundle, and this is no bundle");
            return false;
        }
        return true;
    }
    if (!Decode(failure)) return false;
    return !chooseFile || Choose(innerName, failure);
}

bool AssetSource::Decode(Failure& failure) {
    try {
        m_scratch.reset(new TempFolder("ostrak-bundle"));
    } catch (const std::runtime_error& e) {
        failure = Failure(FileRole::None, CStringA("cannot make a scratch folder for the bundle's body: ") + e.what());
        return false;
    }
    CStringA bodyPath(m_scratch->File("body").c_str());
    if (!m_body.Open(bodyPath, CFile::modeCreate | CFile::modeReadWrite)) {
        failure = Failure(FileRole::None, "cannot create the scratch file " + bodyPath);
        return false;
    }
    CStringA reason;
    m_container = ContainerFor(m_file);
    if (!m_container) {
        failure = Failure(FileRole::AssetFile, "bad bundle header: no signature of a bundle");
        return false;
    }
    if (!m_container->Decode(m_file, m_body, m_entries, reason)) {
        failure = Failure(FileRole::AssetFile, reason);
        return false;
    }
    for (const BundleEntry& entry : m_entries) m_serialized.push_back(IsSerializedEntry(m_body, entry));
    return true;
}

bool AssetSource::Choose(const CStringA& innerName, Failure& failure) {
    for (size_t i = 0; i < m_entries.size(); ++i) {
        bool named = innerName.IsEmpty() ? m_serialized[i] : m_entries[i].name == innerName;
        if (!named) continue;
        if (innerName.IsEmpty() && m_chosen) {
            failure = Failure(FileRole::AssetFile, "the bundle holds several serialized files; --file names one");
            return false;
        }
        m_chosen = &m_entries[i];
        if (!m_serialized[i]) {
            failure = Failure(FileRole::AssetFile, "\"" + innerName + "\" in the bundle is no serialized file");
            return false;
        }
    }
    if (!m_chosen) {
        failure = Failure(FileRole::AssetFile, innerName.IsEmpty() ? CStringA("the bundle holds no serialized file")
                                                                   : "the bundle holds no file \"" + innerName + "\"");
        return false;
    }
    m_entryFile.reset(new BundleEntryFile(m_body, *m_chosen));
    return true;
}

CFile& AssetSource::File() { return m_entryFile ? static_cast<CFile&>(*m_entryFile) : m_file; }

size_t AssetSource::SerializedCount() const {
    size_t count = 0;
    for (bool serialized : m_serialized) count += serialized;
    return count;
}

CStringA ForInnerFile(const CStringA& base, const AssetSource& source, const char* separator) {
    if (!source.Chosen()) return base;
    return ForInnerFile(base, source.Chosen()->name, source.SerializedCount(), separator);
}

CStringA ForInnerFile(const CStringA& base, const CStringA& innerName, size_t serializedCount, const char* separator) {
    if (serializedCount <= 1) return base;
    CStringA name = innerName;
    name.Replace('/', '_');
    name.Replace('\\', '_');
    const bool ended = !base.IsEmpty() && (base[base.GetLength() - 1] == '/' || base[base.GetLength() - 1] == '\\');
    return ended ? base + name : base + separator + name;
}
