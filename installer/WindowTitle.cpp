/*
 * Formats the window title from a plan's title and version, the built-in plan's when none is
 * given.
 */
#include "WindowTitle.h"

#include "PatchPlan.h"

const wchar_t kGameTitle[] = L"Marovia";
const wchar_t kPatchVersion[] = L"1.0";

CStringW WindowTitle() { return WindowTitle(BuiltInPatchPlan()); }

CStringW WindowTitle(const PatchPlan& plan) {
    CStringW title;
    // Title "Marovia" and version "1.0" give "《Marovia》V1.0汉化补丁".
    title.Format(L"《%s》V%s汉化补丁", plan.title.GetString(), plan.version.GetString());
    return title;
}

const wchar_t kAlreadyRunningText[] = L"汉化程序已运行!";
const wchar_t kAlreadyRunningCaption[] = L"错误";
