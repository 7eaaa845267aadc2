#include "Listing.h"

#include "JsonString.h"

#include <cstdio>

namespace {
std::string JsonObject(const ObjectPlan& plan) {
    char numbers[160];
    std::snprintf(numbers, sizeof numbers, "{\"index\": %u, \"pathId\": %d, \"typeId\": %d, \"size\": %u, ",
                  static_cast<unsigned>(plan.index), static_cast<int>(plan.info.pathId),
                  static_cast<int>(plan.info.typeId), static_cast<unsigned>(plan.info.byteSize));
    std::string out = numbers;
    out += "\"kind\": " + JsonString(KindName(plan.kind));
    out += ", \"name\": " + (plan.hasName ? JsonString(plan.name) : std::string("null"));
    out += ", \"file\": " + (plan.fileName.IsEmpty() ? std::string("null") : JsonString(plan.fileName));
    out += ", \"written\": " + std::string(plan.verdict != Verdict::NotWritten ? "true" : "false");
    out += ", \"exact\": " + std::string(plan.verdict != Verdict::NotExact ? "true" : "false");
    out += ", \"roundTrip\": " + JsonString(VerdictName(plan.verdict));
    out += ", \"note\": " + JsonString(plan.note) + "}";
    return out;
}
}  // namespace

std::string FormatListingJson(const std::vector<ObjectPlan>& plans, const ExportOptions& options) {
    std::string out = "[";
    const char* separator = "\n";
    for (const ObjectPlan& plan : plans) {
        if (!options.Selects(plan)) continue;
        out += separator + JsonObject(plan);
        separator = ",\n";
    }
    return out + "\n]\n";
}
