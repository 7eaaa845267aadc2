#pragma once
// The rebuild of a bundle: its body decoded into a hidden scratch file beside
// it, every serialized file inside rebuilt by the same walk and rules as an
// asset file (into scratch files of their own), every other inner file copied
// unchanged, and the container written again around them by its family's
// writer: the same kind, versions and directory order, the sizes and offsets
// updated. An inner file of which no object is replaced is copied as it is,
// byte for byte. Nothing is held whole in memory.
#include "BundleEntryFile.h"
#include "InnerFileContainer.h"
#include "Failure.h"
#include "Repack.h"

#include <vector>

class BundleRebuild {
public:
    // paths as for an asset file: backup is what is read, asset the rebuild
    // being written (the scratch files are named after it).
    BundleRebuild(const RepackPaths& paths, const FileLookup& files, RepackProgress& progress);
    ~BundleRebuild();

    // 0 when output holds the complete rebuild.
    int Run(CFile& input, CFile& output);
    const Failure& Failed() const { return m_failure; }
    const FileChecksum& Written() const { return m_written; }

private:
    bool Decode(CFile& input);
    bool RebuildSerialized(size_t index);
    bool LayOut();
    bool WriteContainer(CFile& input, CFile& output);
    bool ChecksumOutput(CFile& output);
    bool Fail(FileRole role, const CStringA& cause, const CStringA& path);

    RepackPaths m_paths;
    const FileLookup& m_files;
    RepackProgress& m_progress;
    CStringA m_bodyPath;
    CFile m_body;
    std::unique_ptr<InnerFileContainer> m_container;
    std::vector<BundleEntry> m_entries;   // as read
    std::vector<BundleEntry> m_rebuilt;   // as written: the same names, new offsets and sizes
    std::vector<CStringA> m_innerPaths;   // the rebuilt serialized files; empty for a copied one
    std::vector<uint64_t> m_innerSizes;   // their sizes, as written
    std::vector<bool> m_serialized;
    Failure m_failure;
    FileChecksum m_written;
};
