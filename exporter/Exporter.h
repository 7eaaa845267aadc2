#pragma once
// The export of one asset file's image into replacement files, in memory and
// independent of where the files go: the command line writes them into a
// folder, the tests and the fuzzer keep them in memory.
#include "Failure.h"
#include "ObjectPlan.h"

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

    bool SelectsClass(ObjectKind kind) const;
    bool SelectsIndex(uint32_t index) const;
    bool Selects(const ObjectPlan& plan) const { return SelectsClass(plan.kind) && SelectsIndex(plan.index); }
};

class ExportSink {
public:
    enum Result { Written, Kept, Failed };
    virtual ~ExportSink() {}
    // Kept: a file of that name already exists and stays as it is. Failed:
    // failure names the file and the cause.
    virtual Result WriteFile(const CStringA& fileName, const Bytes& bytes, Failure& failure) = 0;
};

// The text-box file, or a replacement file: the role an exported file plays.
FileRole ExportedFileRole(const CStringA& fileName);

struct ExportReport {
    std::vector<CStringA> notes;  // objects skipped or not exact, files kept
    uint32_t written = 0;
    uint32_t kept = 0;
    Failure error;                // why the export failed
};

// Parses the image and plans every object. 0 on success, 1 with the reason
// (which concerns the asset file) when the image is not a readable asset file.
int PlanImage(const unsigned char* image, size_t size, std::vector<ObjectPlan>& plans, Failure& failure);

// Writes the replacement file of every selected object into the sink, then
// the text-box file. 0 on success, 1 when the image is damaged or a file
// could not be written (report.error says which).
int ExportAll(const unsigned char* image, size_t size, const ExportOptions& options, ExportSink& sink,
              ExportReport& report);

// The bytes of one object's replacement file: prefix, then content, with the
// channel order that the repacker reverses for formats 3 and 5.
Bytes ReplacementFileBytes(const unsigned char* image, const ObjectPlan& plan);

// The text-box file for all text boxes of the plan, in table order.
Bytes TextBoxFileBytes(const unsigned char* image, const std::vector<ObjectPlan>& plans);
