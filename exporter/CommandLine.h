#pragma once
// The exporter's command line.
#include "Exporter.h"

struct ExportCommand {
    enum Mode { Export, List, Strings, ApplyStrings, ApplyImages, ApplyFonts, Help };
    Mode mode = Export;
    bool json = false;
    bool overwrite = false;
    bool resize = false;  // --apply-images: a PNG may change its texture's size
    std::vector<CStringA> subsetFiles;  // --apply-fonts --subset: the translation, whose characters are kept
    ExportOptions options;
    CStringA assetFile;
    CStringA folder;  // empty: the repacker's replacement folder of the asset file
    CStringA poFile;  // --strings: empty for <asset file>.po
    bool poFileDefault = false;  // poFile was not given
    CStringA innerFile;  // --file: the serialized file inside a bundle
};

extern const char kUsage[];

// False, with a reason, for a command line that cannot be run.
bool ParseCommandLine(int argc, const char* const argv[], ExportCommand& command, CStringA& error);
// "text,font" and the like; false for an unknown class name.
bool ParseClassList(const char* text, unsigned& classes);
// "3,5-9" and the like; false for anything else.
bool ParseIndexList(const char* text, std::vector<IndexRange>& ranges);
