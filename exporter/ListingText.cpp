/*
 * Builds the tab-separated form of the listing: a heading line, then one line per selected object.
 * The column helpers put "-" or a short phrase where an object has no name or file. VerdictName is
 * also used by the JSON listing.
 */
#include "Listing.h"

#include <cstdio>

namespace {
// Names come from the file; control bytes and backslashes are escaped so that
// every object stays on one line of five tab-separated columns.
std::string Printable(const CStringA& bytes) {
    std::string out;
    for (int i = 0; i < bytes.GetLength(); ++i) {
        // Unsigned, so that bytes from 0x80 up do not compare as negative and pass through
        // unescaped.
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        // Doubling the backslash keeps escapes unambiguous: a tab shows as \x09, a name that holds
        // those four characters as \\x09.
        if (c == '\\') {
            out += "\\\\";
        } else if (c < 0x20 || c == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string FileColumn(const ObjectPlan& plan) {
    // Text boxes share one file, so the phrase stands in place of a name of their own.
    if (plan.kind == ObjectKind::TextBox) return "text box";
    return plan.fileName.IsEmpty() ? std::string("-") : Printable(plan.fileName);
}

// The note follows the verdict, as in "not written: the object ends before its text".
std::string RoundTripColumn(const ObjectPlan& plan) {
    std::string text = VerdictName(plan.verdict);
    if (!plan.note.IsEmpty()) text += std::string(": ") + plan.note.GetString();
    return text;
}
}  // namespace

const char* VerdictName(Verdict verdict) {
    switch (verdict) {
    case Verdict::Exact: return "exact";
    case Verdict::NotExact: return "not exact";
    case Verdict::NotWritten: break;
    }
    return "not written";
}

std::string FormatListingText(const std::vector<ObjectPlan>& plans, const ExportOptions& options,
                              const ScriptClasses& scripts) {
    std::string out = "index\tpath id\ttype id\tclass\tsize\tname\tfile\tround trip\n";
    for (size_t i = 0; i < plans.size(); ++i) {
        const ObjectPlan& plan = plans[i];
        if (!options.Selects(plan)) continue;
        char numbers[80];
        std::snprintf(numbers, sizeof numbers, "%u\t%lld\t%d\t", static_cast<unsigned>(plan.index),
                      static_cast<long long>(plan.info.pathId), static_cast<int>(plan.info.typeId));
        // Scripts are matched by position in plans, so i counts the objects left out as well.
        out += numbers + Printable(ClassColumn(plan, scripts, i).c_str());
        std::snprintf(numbers, sizeof numbers, "\t%u\t", static_cast<unsigned>(plan.info.byteSize));
        out += numbers;
        out += plan.hasName ? Printable(plan.name) : std::string("-");
        out += "\t" + FileColumn(plan) + "\t" + RoundTripColumn(plan) + "\n";
    }
    return out;
}
