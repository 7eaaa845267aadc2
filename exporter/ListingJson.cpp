/*
 * Builds the JSON form of the object listing. FormatListingJson walks the plans, leaves out those
 * that the options do not select, and has JsonObject turn each remaining one into a single line
 * with fixed keys. Values that do not exist are written as null, so a script finds the same keys
 * in each object.
 */
#include "Listing.h"

#include "JsonString.h"
#include "ObjectNaming.h"

#include <cstdio>

namespace {
std::string JsonObject(const ObjectPlan& plan, const CStringA& script) {
    char numbers[160];
    // The four numbers and their keys come to fewer than 100 characters at their longest, so the
    // buffer never cuts them.
    std::snprintf(numbers, sizeof numbers, "{\"index\": %u, \"pathId\": %lld, \"typeId\": %d, \"size\": %u, ",
                  static_cast<unsigned>(plan.index), static_cast<long long>(plan.info.pathId),
                  static_cast<int>(plan.info.typeId), static_cast<unsigned>(plan.info.byteSize));
    std::string out = numbers;
    out += "\"kind\": " + JsonString(KindName(plan.kind));
    out += ", \"name\": " + (plan.hasName ? JsonString(plan.name) : std::string("null"));
    out += ", \"file\": " + (plan.fileName.IsEmpty() ? std::string("null") : JsonString(plan.fileName));
    out += ", \"written\": " + std::string(plan.verdict != Verdict::NotWritten ? "true" : "false");
    out += ", \"exact\": " + std::string(plan.verdict != Verdict::NotExact ? "true" : "false");
    out += ", \"roundTrip\": " + JsonString(VerdictName(plan.verdict));
    out += ", \"note\": " + JsonString(plan.note);
    const char* className = ObjectClassName(plan.info);
    // ObjectClassName gives "-" for a class without a name; JSON shows null instead.
    out += ", \"className\": " + (std::string(className) == "-" ? std::string("null") : JsonString(className));
    out += ", \"scriptClass\": " + (script.IsEmpty() ? std::string("null") : JsonString(script)) + "}";
    return out;
}
}  // namespace

std::string FormatListingJson(const std::vector<ObjectPlan>& plans, const ExportOptions& options,
                              const ScriptClasses& scripts) {
    std::string out = "[";
    // Put before each object, not after it: no comma trails the last one, and an empty selection
    // still gives a valid array.
    const char* separator = "\n";
    for (size_t i = 0; i < plans.size(); ++i) {
        const ObjectPlan& plan = plans[i];
        if (!options.Selects(plan)) continue;
        // scripts may be shorter than plans, or empty by default.
        out += separator + JsonObject(plan, i < scripts.size() ? scripts[i] : CStringA());
        separator = ",\n";
    }
    return out + "\n]\n";
}
