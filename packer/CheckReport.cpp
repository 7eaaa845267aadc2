/*
 * Turns check results into text for a reader or one JSON array for scripts. Both formatters walk
 * the findings in stored order and hand each to a helper that builds its line or element; nothing
 * is printed or kept here. The has flags, not the values, decide whether a file, index or name is
 * shown, since index 0 is a real object.
 */
#include "CheckReport.h"

#include "JsonString.h"

#include <cstdio>

namespace {
CStringA ObjectText(const CheckFinding& finding) {
    CStringA text;
    text.Format("%u %s", static_cast<unsigned>(finding.index), finding.className);
    if (finding.hasName) text += " \"" + finding.objectName + "\"";
    return text;
}

std::string TextLine(const CheckFinding& finding) {
    char status[16];
    // Padding to 8 leaves a space after the longest status, "warning" (7 letters), so file names
    // line up.
    std::snprintf(status, sizeof status, "%-8s", StatusName(finding.status));
    std::string line = status;
    line += finding.hasFile ? finding.file.GetString() : "-";
    line += "  ";
    // Without a reason the object ends the line, as in "replaces 7 ..."; with one, it becomes the
    // prefix "7 ...: " to the reason appended below.
    if (finding.hasIndex) line += (finding.reason.IsEmpty() ? "replaces " + ObjectText(finding) : ObjectText(finding) + ": ").GetString();
    else if (finding.hasFile && finding.reason.IsEmpty()) line += "texts for the text boxes";
    line += finding.reason.GetString();
    if (!finding.suggest.IsEmpty()) line += std::string("; should be named ") + finding.suggest.GetString();
    return line + "\n";
}

std::string JsonElement(const CheckResult& result, const CheckFinding& finding) {
    std::string out = "{\"asset\": " + JsonString(result.assetFile);
    out += ", \"file\": " + (finding.hasFile ? JsonString(finding.file) : std::string("null"));
    out += ", \"status\": " + JsonString(StatusName(finding.status));
    out += ", \"index\": " + (finding.hasIndex ? std::to_string(finding.index) : std::string("null"));
    // Follows hasIndex, so a className set without an index comes out as null.
    out += ", \"class\": " + (finding.hasIndex ? JsonString(finding.className) : std::string("null"));
    out += ", \"name\": " + (finding.hasName ? JsonString(finding.objectName) : std::string("null"));
    out += ", \"reason\": " + JsonString(finding.reason);
    out += ", \"suggest\": " + (finding.suggest.IsEmpty() ? std::string("null") : JsonString(finding.suggest));
    return out + "}";
}
}  // namespace

const char* StatusName(CheckStatus status) {
    switch (status) {
    case CheckStatus::Ok: return "ok";
    case CheckStatus::Warning: return "warning";
    case CheckStatus::Error: return "error";
    }
    // Reached only by a value outside the enumerators, which then reads as an error.
    return "error";
}

std::string FormatCheckText(const CheckResult& result) {
    std::string out = std::string("check of ") + result.assetFile.GetString() + " with " + result.folder.GetString() + "\n";
    for (const CheckFinding& finding : result.findings) out += TextLine(finding);
    char count[160];
    std::snprintf(count, sizeof count, "%u findings: %d ok, %d warnings, %d errors\n",
                  static_cast<unsigned>(result.findings.size()), result.Count(CheckStatus::Ok),
                  result.Count(CheckStatus::Warning), result.Count(CheckStatus::Error));
    return out + count;
}

std::string FormatCheckJson(const std::vector<CheckResult>& results) {
    std::string out = "[";
    // Starts as a bare newline and gains its comma after the first element, so no comma leads or
    // trails, even across results; with no findings the output is "[", a newline and "]".
    const char* separator = "\n";
    for (const CheckResult& result : results)
        for (const CheckFinding& finding : result.findings) {
            out += separator + JsonElement(result, finding);
            separator = ",\n";
        }
    return out + "\n]\n";
}
