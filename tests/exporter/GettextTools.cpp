/*
 * Carries PO files through a test: ExportStrings runs the exporter, has msgfmt check the result
 * and parses it into a map by context, which ExpectEntries then compares. TranslatePo rewrites
 * such a file in place and checks it again. The file on disk is the only state the steps share.
 */
#include "GettextTools.h"

#include "ExportTestSupport.h"
#include "WholeFile.h"

#include <gtest/gtest.h>

#include <cstdio>

int RunTool(const std::string& command, std::string& output) {
    output.clear();
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    // This is the wait status, not the bare exit code: on Linux a command that exits with 1 gives
    // 256. Only 0 means success.
    return pclose(pipe);
}

std::string MsgfmtCheck(const std::string& poPath) {
    std::string output;
    // popen captures standard output alone, so the tool's messages on standard error are
    // redirected into it.
    int status = RunTool("msgfmt --check -o /dev/null '" + poPath + "' 2>&1", output);
    // Output with status 0 still counts as a failure, so a mere warning fails the check.
    return status == 0 && output.empty() ? std::string() : "msgfmt: " + output + " (status " + std::to_string(status) + ")";
}

std::map<std::string, PoEntry> PoEntriesOf(const std::string& poPath) {
    Bytes bytes = ReadFileBytes(poPath);
    std::vector<PoEntry> entries;
    CStringA error;
    EXPECT_TRUE(ParsePo(std::string(bytes.begin(), bytes.end()), entries, error)) << error.GetString();
    std::map<std::string, PoEntry> byContext;
    for (const PoEntry& entry : entries) {
        EXPECT_EQ(byContext.count(entry.context), 0u) << entry.context;
        byContext[entry.context] = entry;
    }
    return byContext;
}

std::map<std::string, PoEntry> ExportStrings(const std::string& assetPath) {
    const std::string po = assetPath + ".po";
    EXPECT_EQ(RunExporterProgram({"--strings", "--overwrite", assetPath}), 0);
    EXPECT_EQ(MsgfmtCheck(po), "");
    return PoEntriesOf(po);
}

void TranslatePo(const std::string& poPath, const std::string& assetName,
                 std::string (*translate)(const std::string&)) {
    Bytes bytes = ReadFileBytes(poPath);
    std::vector<PoEntry> entries;
    CStringA error;
    // ASSERT returns from the function here, so a file that does not parse is left unwritten.
    ASSERT_TRUE(ParsePo(std::string(bytes.begin(), bytes.end()), entries, error)) << error.GetString();
    std::string text = PoHeader(assetName);
    for (PoEntry& entry : entries) {
        entry.translation = translate(entry.id);
        text += FormatPoEntry(entry);
    }
    WriteFileBytes(poPath, Bytes(text.begin(), text.end()));
    EXPECT_EQ(MsgfmtCheck(poPath), "");
}

void ExpectEntries(const std::map<std::string, PoEntry>& entries, const std::vector<ExpectedEntry>& expected) {
    // With the sizes equal and every expected context found below, no unexpected entry can remain,
    // as long as the expected contexts are distinct.
    EXPECT_EQ(entries.size(), expected.size());
    for (const ExpectedEntry& e : expected) {
        auto found = entries.find(e.context);
        if (found == entries.end()) {
            ADD_FAILURE() << "no entry " << e.context;
            continue;
        }
        EXPECT_EQ(found->second.id, e.text) << e.context;
        EXPECT_EQ(found->second.translation, "") << e.context;
        EXPECT_EQ(found->second.comments, e.comments) << e.context;
    }
}
