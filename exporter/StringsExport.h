#pragma once
// The strings of an asset file's objects to a PO file, and a translated PO
// file back to whole-object replacement files. Both read the asset file one
// object at a time.
#include "ObjectNaming.h"
#include "AssetStrings.h"
#include "Exporter.h"
#include "PoFile.h"

#include <string>

class PoSink {
public:
    virtual ~PoSink() {}
    // Takes the next part of the PO file. False, with the failure, when it cannot be written.
    virtual bool Write(const std::string& text, Failure& failure) = 0;
};

struct StringsReport {
    uint32_t objects = 0;  // objects with at least one string in the PO file
    uint32_t strings = 0;
    uint32_t scanned = 0;  // of them, found by the scan
    std::vector<CStringA> notes;
    Failure error;
};

// The header, then one entry per non-empty string of every object without a
// rule of its own, in table order. 0 on success, 1 when the asset file could
// not be read or the PO file written (report.error says which).
// siblings: for a file inside a bundle, the bundle's other inner files, where
// a script's MonoScript or a string table's shared keys may be, and maybe
// the other bundles of its folder.
int ExportStrings(CFile& assetFile, const CStringA& assetPath, PoSink& sink, StringsReport& report,
                  SiblingFiles* siblings = nullptr);

struct ApplyReport {
    uint32_t written = 0;
    uint32_t fuzzy = 0;             // entries marked fuzzy, whose msgstr is not used
    std::vector<CStringA> refused;  // "<msgctxt>: why", nothing written for that object
    Failure error;
};

// Writes <index>_type_<typeId> into the sink for every object that has an
// entry with a non-empty msgstr: the stored object with those strings in
// place. An object any of whose entries no longer matches what it stores is
// refused, as is one whose file exists and is kept. 0 when every object was
// read and every file either written or refused; 1 when the asset file could
// not be read or a file not written.
int ApplyStrings(CFile& assetFile, const CStringA& assetPath, const std::vector<PoEntry>& entries, ExportSink& sink,
                 ApplyReport& report);
