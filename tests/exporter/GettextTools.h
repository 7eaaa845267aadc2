#pragma once
// gettext's own tools over the PO files the tests write, the entries of
// those files as the exporter reads them, and the export and translation of
// a PO file that the strings tests run. Native only: the tools run through
// the shell.
#include "PoFile.h"

#include <map>
#include <string>
#include <vector>

// "msgfmt --check" over the file: empty when it passes, else what it said.
std::string MsgfmtCheck(const std::string& poPath);
// Runs a command through the shell; output is what it writes to its standard output.
int RunTool(const std::string& command, std::string& output);
// The entries of a PO file, by context; the file must parse.
std::map<std::string, PoEntry> PoEntriesOf(const std::string& poPath);

// The strings export of the asset file into its PO file beside it, which
// must succeed and pass msgfmt; its entries by context.
std::map<std::string, PoEntry> ExportStrings(const std::string& assetPath);
// Every entry's msgstr made from its msgid by translate, written back to the
// PO file of the asset file named assetName; the result must pass msgfmt.
void TranslatePo(const std::string& poPath, const std::string& assetName,
                 std::string (*translate)(const std::string&));

// One entry a fresh export must write: its context, its text (msgid), its
// comments, and no translation yet.
struct ExpectedEntry {
    std::string context, text;
    std::vector<std::string> comments;
};
// The entries are exactly the expected ones.
void ExpectEntries(const std::map<std::string, PoEntry>& entries, const std::vector<ExpectedEntry>& expected);
