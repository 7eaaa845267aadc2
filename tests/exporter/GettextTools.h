#pragma once
// gettext's own tools over the PO files the tests write, and the entries of
// those files as the exporter reads them. Native only: the tools run through
// the shell.
#include "PoFile.h"

#include <map>
#include <string>

// "msgfmt --check" over the file: empty when it passes, else what it said.
std::string MsgfmtCheck(const std::string& poPath);
// Runs a command through the shell; output is what it writes to its standard output.
int RunTool(const std::string& command, std::string& output);
// The entries of a PO file, by context; the file must parse.
std::map<std::string, PoEntry> PoEntriesOf(const std::string& poPath);
