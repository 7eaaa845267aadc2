#include "WindowTitle.h"

const wchar_t kGameTitle[] = L"Marovia";
const wchar_t kPatchVersion[] = L"1.0";

CStringW WindowTitle() {
    CStringW title;
    title.Format(L"《%s》V%s汉化补丁", kGameTitle, kPatchVersion);
    return title;
}

const wchar_t kAlreadyRunningText[] = L"汉化程序已运行!";
const wchar_t kAlreadyRunningCaption[] = L"错误";
