#pragma once
// The asset file the exporter reads: the file itself, or a serialized file
// inside a bundle, whose body is decoded into a scratch file first.
#include "BundleEntryFile.h"
#include "InnerFileContainer.h"
#include "Failure.h"
#include "ObjectNaming.h"
#include "TempFolder.h"

#include <map>
#include <memory>
#include <string>

class AssetSource {
public:
    // Opens path for reading (sharing it as shareMode allows). A bundle is decoded, and its inner file named
    // innerName chosen, or with no name given its only serialized file; a
    // listing (chooseFile false) takes none.
    bool Open(const CStringA& path, const CStringA& innerName, bool chooseFile, Failure& failure,
              UINT shareMode = CFile::shareDenyWrite);

    // After an Open that failed: whether the file itself could not be opened
    // (rather than its content refused), and the system's words for why.
    bool Unopened() const { return m_unopened; }
    const CStringA& OpenError() const { return m_openError; }

    // The serialized file to read: the asset file, or the chosen inner file.
    CFile& File();
    bool IsBundle() const { return m_isBundle; }
    // The bundle's kind and versions, as the container tells them.
    CStringA ContainerIdentity() const { return m_container ? m_container->Identity() : CStringA(); }
    const std::vector<BundleEntry>& Entries() const { return m_entries; }
    bool IsSerialized(size_t index) const { return m_serialized[index]; }
    size_t SerializedCount() const;
    // The serialized inner files' names, in the directory's order, for a
    // message that asks to choose one.
    CStringA SerializedNames() const;
    // The chosen inner file; for an asset file, none.
    const BundleEntry* Chosen() const { return m_chosen; }
    CFile& Body() { return m_body; }

private:
    bool Decode(Failure& failure);
    bool Choose(const CStringA& innerName, Failure& failure);

    CFile m_file;
    bool m_unopened = false;
    CStringA m_openError;
    bool m_isBundle = false;
    std::unique_ptr<TempFolder> m_scratch;
    CFile m_body;
    std::unique_ptr<InnerFileContainer> m_container;
    std::vector<BundleEntry> m_entries;
    std::vector<bool> m_serialized;
    const BundleEntry* m_chosen = nullptr;
    std::unique_ptr<BundleEntryFile> m_entryFile;
};

// A bundle's serialized inner files, for the names that one of them looks up
// in the files its external list names; none for an asset file.
// Given the asset file's path, also the bundles of its folder (FindBeside).
class FolderBundles;
class BundleSiblings : public SiblingFiles {
public:
    explicit BundleSiblings(AssetSource& source, const CStringA& searchBesidePath = CStringA());
    ~BundleSiblings();
    CFile* Find(const CStringA& name) override;
    CFile* FindBeside(const CStringA& name) override;

private:
    AssetSource& m_source;
    std::unique_ptr<FolderBundles> m_beside;
    std::map<std::string, std::unique_ptr<BundleEntryFile>> m_open;
};

// The default folder or file name for an inner file: the bundle's own when
// it holds one serialized file, with the inner name added when it holds more
// (a folder in the name made part of the one name).
CStringA ForInnerFile(const CStringA& base, const CStringA& innerName, size_t serializedCount, const char* separator);
CStringA ForInnerFile(const CStringA& base, const AssetSource& source, const char* separator);
