#pragma once
// The check's findings for people (one line per file, then a count) and for
// scripts (one JSON array).
#include "CheckFinding.h"

#include <string>

std::string FormatCheckText(const CheckResult& result);
std::string FormatCheckJson(const std::vector<CheckResult>& results);
const char* StatusName(CheckStatus status);
