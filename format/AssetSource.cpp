/*
 * Gives the exporter one CFile to read, whether the asset file stands alone or lies inside a
 * bundle. Open tells the two apart; a bundle's body is decoded into a scratch file, its entries
 * are marked as serialized or not, and one is chosen and wrapped as a view of that body.
 * BundleSiblings opens further entries of the same decoded body by name, so the source must
 * outlive it.
 */
#include "AssetSource.h"

#include "AssetPaths.h"
#include "FileReadAt.h"
#include "FolderBundles.h"

#include <stdexcept>

bool AssetSource::Open(const CStringA& path, const CStringA& innerName, bool chooseFile, Failure& failure,
                       UINT shareMode) {
    CFileException error;
    if (!m_file.Open(path, CFile::modeRead | shareMode, &error)) {
        // Set only here, so callers can tell a file that would not open from one whose content was
        // refused.
        m_unopened = true;
        failure = Failure(FileRole::AssetFile, "cannot open the file");
        m_openError = FileErrorText(error);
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
    // A listing stops after decoding, with nothing chosen; File() then still gives the bundle
    // itself.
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
    // Kept index for index with m_entries, which Choose and IsSerialized rely on.
    for (const BundleEntry& entry : m_entries) m_serialized.push_back(IsSerializedEntry(m_body, entry));
    return true;
}

bool AssetSource::Choose(const CStringA& innerName, Failure& failure) {
    for (size_t i = 0; i < m_entries.size(); ++i) {
        // Without a name each serialized entry matches, so a second match means the choice is
        // ambiguous and is refused. With a name the type is tested after the match, which gives a
        // wrong kind of entry its own message instead of "no file".
        bool named = innerName.IsEmpty() ? m_serialized[i] : m_entries[i].name == innerName;
        if (!named) continue;
        if (innerName.IsEmpty() && m_chosen) {
            failure = Failure(FileRole::AssetFile,
                              "the bundle holds several serialized files; --file names one of: " + SerializedNames());
            return false;
        }
        // Points into m_entries, so that vector must not change afterwards.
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

CStringA AssetSource::SerializedNames() const {
    CStringA names;
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_serialized[i]) names += (names.IsEmpty() ? "" : ", ") + m_entries[i].name;
    return names;
}

size_t AssetSource::SerializedCount() const {
    size_t count = 0;
    for (bool serialized : m_serialized) count += serialized;
    return count;
}

BundleSiblings::BundleSiblings(AssetSource& source, const CStringA& searchBesidePath) : m_source(source) {
    if (!searchBesidePath.IsEmpty()) m_beside.reset(new FolderBundles(DeriveAssetPaths(searchBesidePath).folder, searchBesidePath));
}

// Defined here, where FolderBundles is a complete type; the header only declares it, and
// unique_ptr needs the full type to delete it.
BundleSiblings::~BundleSiblings() {}

CFile* BundleSiblings::FindBeside(const CStringA& name) { return m_beside ? m_beside->Find(name) : nullptr; }

// Opened entries stay in m_open, which owns them: a repeated name gives the same CFile, its
// position wherever the last reader left it, and the pointer is valid while this object lives. A
// name not found is not remembered.
CFile* BundleSiblings::Find(const CStringA& name) {
    auto open = m_open.find(name.GetString());
    if (open != m_open.end()) return open->second.get();
    if (!m_source.IsBundle()) return nullptr;
    for (size_t i = 0; i < m_source.Entries().size(); ++i) {
        if (m_source.Entries()[i].name != name || !m_source.IsSerialized(i)) continue;
        std::unique_ptr<BundleEntryFile>& file = m_open[name.GetString()];
        file.reset(new BundleEntryFile(m_source.Body(), m_source.Entries()[i]));
        return file.get();
    }
    return nullptr;
}

CStringA ForInnerFile(const CStringA& base, const AssetSource& source, const char* separator) {
    if (!source.Chosen()) return base;
    return ForInnerFile(base, source.Chosen()->name, source.SerializedCount(), separator);
}

CStringA ForInnerFile(const CStringA& base, const CStringA& innerName, size_t serializedCount, const char* separator) {
    // With a single serialized file the base is already unambiguous.
    if (serializedCount <= 1) return base;
    CStringA name = innerName;
    name.Replace('/', '_');
    name.Replace('\\', '_');
    // With separator "_" and inner name "a/b", base "out" gives "out_a_b", while "out/" gives
    // "out/a_b".
    const bool ended = !base.IsEmpty() && (base[base.GetLength() - 1] == '/' || base[base.GetLength() - 1] == '\\');
    return ended ? base + name : base + separator + name;
}
