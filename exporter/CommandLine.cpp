/*
 * Turns the program's arguments into an ExportCommand, or into an error text at the first argument
 * that is wrong. One pass from left to right sets modes and options and gathers the bare
 * arguments; their meaning is settled only after the pass, when the mode is final. The values of
 * --class and --index go through two list parsers that share one comma splitter. No file is opened
 * here, so names and table positions are taken as written.
 */
#include "CommandLine.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

// Option and class names are spelled again in ParseCommandLine and kClassNames, so a change to one
// of them has to be made in both places.
const char kUsage[] =
    "usage: ostrak-export [options] <asset file> [<folder>]\n"
    "       ostrak-export --list [--json] [options] <asset file>\n"
    "       ostrak-export --strings [--overwrite] <asset file> [<po file>]\n"
    "       ostrak-export --apply-strings [--overwrite] <po file> <asset file>\n"
    "       ostrak-export --apply-images [--resize] [--overwrite] <asset file>\n"
    "       ostrak-export --apply-fonts [--overwrite] [--subset <file>...] <asset file>\n"
    "Writes the objects of an asset file as the replacement files that the repacker\n"
    "reads, into <folder> (by default <asset file>_unpak, the repacker's folder).\n"
    "The asset file may be a bundle (\"UnityWeb\" or \"UnityRaw\"); its serialized files\n"
    "are read as asset files, each with a subfolder of its own when there are several.\n"
    "  --list         list the objects: index, path id, type id, size, name,\n"
    "                 replacement file, and whether export then pack gives it back\n"
    "  --json         the listing as JSON (implies --list)\n"
    "  --images png   write each texture's first level as <index>_<name>.png (top\n"
    "                 row first, alpha where the format has one); a format with no\n"
    "                 PNG form here is written as DDS and named (--images dds: all DDS)\n"
    "  --raw          also write <index>_type_<typeId> for every other object\n"
    "  --class LIST   only these classes: text, shader, font, texture, textbox, other\n"
    "  --index LIST   only these table positions, such as 3,5-9\n"
    "  --file NAME    in a bundle, the serialized file of that name (needed when it\n"
    "                 holds more than one); the listing names the files inside\n"
    "  --strings      write the strings inside the objects that have no rule of their\n"
    "                 own to a PO file (by default <asset file>.po)\n"
    "  --apply-strings  write <index>_type_<typeId> into the replacement folder for\n"
    "                 every object with a translated entry in the PO file\n"
    "  --apply-images  turn each <index>_<name>.png of the replacement folder into\n"
    "                 the <index>_<name>.dds that the repacker reads, in the texture's\n"
    "                 own format and number of mip levels; a DDS newer than its PNG\n"
    "                 is kept unless --overwrite\n"
    "  --resize       let a PNG give its texture another size\n"
    "  --apply-fonts  turn each <index>_<name>.ttf (or .otf) of the replacement\n"
    "                 folder into the <index>_<name>.font that the repacker reads\n"
    "                 (engines 5.3 on, and bitmap fonts: the whole object,\n"
    "                 <index>_type_128): the Font object with that font data, its\n"
    "                 other fields kept (a bitmap font: a new table and atlas)\n"
    "  --subset FILES  cut the font down to the characters of the translation (of\n"
    "                 a PO file its translated entries, of any other file all its\n"
    "                 text), printable ASCII and what the stored font covered;\n"
    "                 every argument after it but the last, the asset file\n"
    "  --overwrite    replace files that already exist in the folder (kept otherwise)\n"
    "  --help         this text\n";

namespace {
struct ClassName {
    const char* name;
    // Must not be zero: ParseClassList takes zero to mean that no name matched.
    unsigned bit;
};
// ParseClassList knows only the names in this table; the error text for an unknown class lists
// them separately.
const ClassName kClassNames[] = {
    {"text", kClassTextAsset}, {"shader", kClassShader}, {"font", kClassFont},
    {"texture", kClassTexture}, {"textbox", kClassTextBox}, {"other", kClassOther},
};

// Empty parts are kept: "3,,5" gives "3", "" and "5", and an empty text gives one empty part. Both
// list parsers refuse an empty part, so a stray comma is an error rather than being passed over.
std::vector<std::string> SplitCommas(const char* text) {
    std::vector<std::string> parts;
    std::string part;
    for (const char* p = text;; ++p) {
        // The terminator counts as a comma, so the last part is stored before the loop ends.
        if (*p == ',' || *p == 0) {
            parts.push_back(part);
            part.clear();
            if (*p == 0) break;
        } else {
            part += *p;
        }
    }
    return parts;
}

bool ParseIndex(const std::string& text, uint32_t& value) {
    // The digits are checked first because strtoull would also take leading spaces and a sign, and
    // would turn "-1" into a huge number.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
    // strtoull sets errno on overflow but does not clear it on success, so an older error would
    // look like a failure here.
    errno = 0;
    unsigned long long n = std::strtoull(text.c_str(), nullptr, 10);
    // 4294967295 is the largest value accepted. The errno test catches numbers too long even for
    // 64 bits.
    if (errno != 0 || n > 0xFFFFFFFFull) return false;
    value = static_cast<uint32_t>(n);
    return true;
}

// The option's value: the next argument, which must exist.
bool TakeValue(int argc, const char* const argv[], int& i, const char*& value, CStringA& error) {
    if (i + 1 >= argc) {
        error.Format("%s needs a value", argv[i]);
        return false;
    }
    // Moving i past the value keeps the caller's loop from reading it again as an argument. The
    // value may itself begin with a dash: "--file --list" names a file "--list".
    value = argv[++i];
    return true;
}
}  // namespace

// Builds a mask from names such as "text,font", which gives kClassTextAsset and kClassFont
// together. On failure the mask holds only the names before the bad one, so it is of use only when
// the result is true.
bool ParseClassList(const char* text, unsigned& classes) {
    // Starting from zero drops the default classes and those of an earlier --class.
    classes = 0;
    for (const std::string& part : SplitCommas(text)) {
        unsigned bit = 0;
        for (const ClassName& entry : kClassNames)
            if (part == entry.name) bit = entry.bit;
        // Names must match exactly: "Text" and an empty part both end here.
        if (bit == 0) return false;
        // Naming a class twice changes nothing.
        classes |= bit;
    }
    return true;
}

// Turns "3,5-9" into the ranges 3 to 3 and 5 to 9, both ends included. They stay in the order
// given, and overlapping ones are not merged. A second --index replaces the first, as the list is
// cleared at the start.
bool ParseIndexList(const char* text, std::vector<IndexRange>& ranges) {
    ranges.clear();
    for (const std::string& part : SplitCommas(text)) {
        // The split is at the first dash, so "5-9-12" fails on its second half "9-12", and "-5" on
        // its empty first half.
        size_t dash = part.find('-');
        IndexRange range;
        if (dash == std::string::npos) {
            if (!ParseIndex(part, range.first)) return false;
            range.last = range.first;
        } else if (!ParseIndex(part.substr(0, dash), range.first) || !ParseIndex(part.substr(dash + 1), range.last) ||
                   range.last < range.first) {
            // A range that runs backwards, such as "9-5", is refused too.
            return false;
        }
        ranges.push_back(range);
    }
    return true;
}

bool ParseCommandLine(int argc, const char* const argv[], ExportCommand& command, CStringA& error) {
    // A command used before starts again from its defaults. After a failure it holds whatever was
    // set up to that point.
    command = ExportCommand();
    // Both are remembered and applied after the loop, because --class replaces the whole mask:
    // "--raw --class text" and "--class text --raw" then mean the same.
    bool raw = false, classesGiven = false;
    std::vector<const char*> positional;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        const char* value = nullptr;
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            command.mode = ExportCommand::Help;
            // Nothing after --help is looked at, but a mistake before it is still reported.
            return true;
        } else if (std::strcmp(arg, "--list") == 0) {
            // The mode options overwrite one another, so the last one given stands.
            command.mode = ExportCommand::List;
        } else if (std::strcmp(arg, "--json") == 0) {
            command.mode = ExportCommand::List;
            command.json = true;
        } else if (std::strcmp(arg, "--strings") == 0) {
            command.mode = ExportCommand::Strings;
        } else if (std::strcmp(arg, "--apply-strings") == 0) {
            command.mode = ExportCommand::ApplyStrings;
        } else if (std::strcmp(arg, "--apply-images") == 0) {
            command.mode = ExportCommand::ApplyImages;
        } else if (std::strcmp(arg, "--apply-fonts") == 0) {
            command.mode = ExportCommand::ApplyFonts;
        } else if (std::strcmp(arg, "--subset") == 0) {
            // Every argument up to the last, the asset file.
            while (i + 2 < argc) command.subsetFiles.push_back(argv[++i]);
            // With "--subset a.po b.txt game.assets" the loop takes the first two and leaves the
            // last to the outer loop. Options placed after --subset would be taken as file names
            // too, so they have to come before it. The list is empty when fewer than two arguments
            // follow.
            if (command.subsetFiles.empty()) {
                error = "--subset needs the files of the translation, then the asset file";
                return false;
            }
        } else if (std::strcmp(arg, "--resize") == 0) {
            command.resize = true;
        } else if (std::strcmp(arg, "--images") == 0) {
            if (!TakeValue(argc, argv, i, value, error)) return false;
            if (std::strcmp(value, "png") != 0 && std::strcmp(value, "dds") != 0) {
                error.Format("unknown image form \"%s\" (png or dds)", value);
                return false;
            }
            command.options.pngImages = std::strcmp(value, "png") == 0;
        } else if (std::strcmp(arg, "--raw") == 0) {
            raw = true;
        } else if (std::strcmp(arg, "--overwrite") == 0) {
            command.overwrite = true;
        } else if (std::strcmp(arg, "--class") == 0) {
            if (!TakeValue(argc, argv, i, value, error)) return false;
            if (!ParseClassList(value, command.options.classes)) {
                error.Format("unknown class in \"%s\" (text, shader, font, texture, textbox, other)", value);
                return false;
            }
            classesGiven = true;
        } else if (std::strcmp(arg, "--file") == 0) {
            if (!TakeValue(argc, argv, i, value, error)) return false;
            command.innerFile = value;
        } else if (std::strcmp(arg, "--index") == 0) {
            if (!TakeValue(argc, argv, i, value, error)) return false;
            if (!ParseIndexList(value, command.options.indices)) {
                error.Format("bad index list \"%s\" (such as 3,5-9)", value);
                return false;
            }
        } else if (arg[0] == '-' && arg[1] != 0) {
            error.Format("unknown option %s", arg);
            return false;
        } else {
            // A lone dash and an empty argument also land here. What each one means depends on the
            // mode, which a later option may still change.
            positional.push_back(arg);
        }
    }
    // Adds to the mask, so the classes chosen with --class remain.
    if (raw) command.options.classes |= kClassOther;
    // A listing covers every class unless told otherwise.
    if (command.mode == ExportCommand::List && !classesGiven) command.options.classes |= kClassOther;
    // The one mode in which the asset file comes second, and both names are required; it therefore
    // returns before the general rules below.
    if (command.mode == ExportCommand::ApplyStrings) {
        if (positional.size() != 2) {
            error = "--apply-strings takes the PO file, then the asset file";
            return false;
        }
        command.poFile = positional[0];
        command.assetFile = positional[1];
        return true;
    }
    // These three modes take the asset file alone; the others accept a second name after it.
    size_t most = command.mode == ExportCommand::List || command.mode == ExportCommand::ApplyImages ||
                          command.mode == ExportCommand::ApplyFonts
                      ? 1
                      : 2;
    if (positional.empty() || positional.size() > most) {
        error = positional.empty() ? "no asset file given" : "too many arguments";
        return false;
    }
    command.assetFile = positional[0];
    // The second name is the PO file for --strings and the folder otherwise; the limit above has
    // already refused it in modes that use neither.
    if (positional.size() == 2) (command.mode == ExportCommand::Strings ? command.poFile : command.folder) = positional[1];
    if (command.mode == ExportCommand::Strings && command.poFile.IsEmpty()) {
        // The suffix is added to the whole name, extension included: "level0.assets" gives
        // "level0.assets.po". The flag records that this name was derived and not given.
        command.poFile = command.assetFile + ".po";
        command.poFileDefault = true;
    }
    return true;
}
