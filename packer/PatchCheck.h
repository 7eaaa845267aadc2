#pragma once
// The translator's check of one asset file's replacement folder: the pack's
// own walk and rules, run dry over the backup (or over the asset file before
// its first pack), recording what each rule would do with each file instead
// of writing it. Every file the pack would use is then checked for what would
// make the game's object garbage; every file it would not use is an error
// with the reason, and where the object moved, the name it should have.
#include "Bytes.h"
#include "CFile.h"
#include "CheckFinding.h"
#include "DdsHeader.h"
#include "ExportRecord.h"
#include "MetadataImage.h"
#include "TypeTree.h"
#include "WalkRecorder.h"

#include <map>

struct SourceFile;

class PatchCheck : private WalkRecorder {
public:
    // assetFile as a pack is given it; folder: the replacement folder that
    // pack would read, ending with a separator.
    PatchCheck(const char* assetFile, const CStringA& folder);
    // A serialized file read from source, already open, such as one inside a
    // bundle; sourcePath names it in the findings.
    PatchCheck(const char* assetFile, const CStringA& folder, CFile& source, const CStringA& sourcePath);

    // Reads, never writes: the asset file, its backup and the folder stay as they are.
    CheckResult Run();

private:
    // What the walk saw of an object, for the files that match none. The
    // walk reads no object that no file could replace: its class and name
    // are read when a reason or a suggestion needs them.
    struct SeenObject {
        int32_t typeId = 0;
        const ObjectClass* objectClass = nullptr;  // null until known
        CStringA name;                             // named classes, as their rule reads it
    };

    bool OpenSource();
    // The walk run dry, then the files it did not use.
    void WalkDry();
    void ReadTypeTreesOf(const SerializedFile& file);
    void Fail(const CStringA& why);

    void FileLoaded(const ObjectContext& ctx, const CStringA& fileName, const LoadedFile& file) override;
    void Output(const void* bytes, uint32_t n) override;
    void ObjectDone(const ObjectContext& ctx, bool replaced) override;
    void TextBoxesDone(const TextBoxSource& source) override;

    // The checks of a file's content (FileContentChecks.cpp).
    void CheckDds(CheckFinding& finding, const ObjectContext& ctx, const LoadedFile& file) const;
    void CheckDdsLevels(CheckFinding& finding, const TextureHeader& stored, const DdsPixelFormat& format,
                        const CStringA& formatName, const ImageView& dds, uint32_t width, uint32_t height) const;
    void CheckXml(CheckFinding& finding, const LoadedFile& file) const;
    void CheckByTypeTree(CheckFinding& finding, const ObjectContext& ctx) const;
    void CheckByStrings(CheckFinding& finding, const ObjectContext& ctx);
    bool CheckByFontLayout(CheckFinding& finding, const ObjectContext& ctx) const;
    void CheckAgainstStored(CheckFinding& finding, const ObjectContext& ctx);
    void CheckRoundTrip(CheckFinding& finding, const ObjectContext& ctx);
    void CheckTextBoxes(CheckFinding& finding, const TextBoxSource& source) const;
    void CheckAgainstExport(CheckFinding& finding, const ObjectContext& ctx);

    // The files no rule used (NameMatch.cpp).
    void CheckUnusedFiles();
    void ExplainUnused(CheckFinding& finding, const std::vector<CStringA>& names);
    // A picture or a font file: the replacement file made from it, or none made yet, or an older one.
    void ExplainSource(CheckFinding& finding, const std::vector<CStringA>& names, const SourceFile& source);
    CStringA MadeFrom(const CStringA& stem, const SourceFile& source, const std::vector<CStringA>& names,
                      CStringA& orWhole);
    CStringA WhyNamedFileMatchesNot(uint32_t index, const ObjectClass& named, const CStringA& name);
    CStringA SuggestFor(const ObjectClass& named, const CStringA& name, uint32_t index);
    // The object as the walk would have seen it, read now where it was not.
    const SeenObject& Seen(uint32_t index);
    bool ReadObjectStart(const ObjectInfo& info, uint64_t length, Bytes& bytes);

    CheckFinding& FindingFor(const CStringA& fileName);

    CStringA m_assetFile;
    CStringA m_sourcePath;  // the backup where it exists, else the asset file
    CFile m_ownSource;
    CFile& m_source = m_ownSource;
    bool m_sourceGiven = false;
    MetadataImage m_metadata;
    std::vector<ClassTypeTree> m_trees;
    ExportRecord m_exported;  // the folder's record of the objects its files were made from
    CheckResult m_result;
    std::map<CStringA, size_t> m_used;  // file name -> its finding
    std::vector<SeenObject> m_objects;  // by index
    std::vector<uint32_t> m_textBoxesKept;
    uint32_t m_textBoxesReplaced = 0;
    int m_current = -1;  // the finding of the file the current object's rule loaded
    Bytes m_rebuilt;     // what the rule would write for the current object
};
