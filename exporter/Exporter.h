#pragma once
// The export of one asset file into replacement files, independent of where
// the files go: the command line writes them into a folder, the tests and the
// fuzzer keep them in memory. The asset file is read through its file object:
// its header and metadata, then of each object only what its plan or its file
// needs, one object at a time, so memory does not grow with the file.
#include "CFile.h"
#include "Failure.h"
#include "FileContent.h"
#include "ObjectPlan.h"
#include "TextureStreams.h"

#include <cstddef>

enum ExportClass : unsigned {
    kClassTextAsset = 1u << 0,
    kClassShader = 1u << 1,
    kClassFont = 1u << 2,
    kClassTexture = 1u << 3,
    kClassTextBox = 1u << 4,
    kClassOther = 1u << 5,
    kClassesByDefault = kClassTextAsset | kClassShader | kClassFont | kClassTexture | kClassTextBox,
};

struct IndexRange {
    uint32_t first;
    uint32_t last;
};

struct ExportOptions {
    unsigned classes = kClassesByDefault;
    std::vector<IndexRange> indices;  // empty: every index
    bool pngImages = false;           // textures as PNG pictures where they have one, else as DDS
    TextureStreams* streams = nullptr;  // where textures' streamed data is read; none: such textures are skipped

    bool SelectsClass(ObjectKind kind) const;
    bool SelectsIndex(uint32_t index) const;
    // A compiled shader is one of the shaders too, and a later engine's Font
    // one of the fonts, though only their whole objects are written.
    bool Selects(const ObjectPlan& plan) const {
        return (SelectsClass(plan.kind) || (IsCompiledShader(plan) && SelectsClass(ObjectKind::Shader)) ||
                (IsLaterFont(plan) && SelectsClass(ObjectKind::Font))) &&
               SelectsIndex(plan.index);
    }
};

class ExportSink {
public:
    enum Result { Written, Kept, Failed };
    virtual ~ExportSink() {}
    // Takes the content piece by piece as it writes the file. Kept: a file of
    // that name already exists and stays as it is. Failed: failure names the
    // file and the cause, or the asset file's when the content could not be read.
    virtual Result WriteFile(const CStringA& fileName, FileContent& content, Failure& failure) = 0;
};

// The text-box file, or a replacement file: the role an exported file plays.
FileRole ExportedFileRole(const CStringA& fileName);

struct ExportReport {
    std::vector<CStringA> notes;  // objects skipped or not exact, files kept
    uint32_t written = 0;
    uint32_t kept = 0;
    Failure error;                // why the export failed
};

// Reads the asset file's header and metadata and plans every object. 0 on
// success, 1 with the reason (which concerns the asset file, or none when
// memory ran out) when it is not a readable asset file or cannot be read.
int PlanAssetFile(CFile& assetFile, std::vector<ObjectPlan>& plans, Failure& failure);

// Writes the replacement file of every selected object of the plans into the
// sink, then the text-box file, each read from the asset file as it is
// written. 0 on success, 1 when the asset file could not be read or a file
// could not be written (report.error says which).
int ExportPlanned(CFile& assetFile, const std::vector<ObjectPlan>& plans, const ExportOptions& options,
                  ExportSink& sink, ExportReport& report);

// Plans the asset file, then exports it. 1 also when it cannot be planned.
int ExportAll(CFile& assetFile, const ExportOptions& options, ExportSink& sink, ExportReport& report);

// One object's replacement file: prefix, then content, with the channel order
// that the repacker reverses for formats 3 and 5.
FileContent ReplacementFileContent(CFile& assetFile, const ObjectPlan& plan);

// The text-box file for all text boxes of the plans, in table order.
FileContent TextBoxFileContent(CFile& assetFile, const std::vector<ObjectPlan>& plans);
