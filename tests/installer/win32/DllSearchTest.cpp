// The DLL search of our programs, restricted to the system folder at start:
// a DLL planted beside the program is no longer loaded by name.
#include "DllSearch.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace {
// Built beside this test program, as a planted DLL would lie beside Qimbal.exe.
const wchar_t kPlanted[] = L"planted-probe.dll";

TEST(DllSearchTest, ADllBesideTheProgramIsNoLongerLoadedByName) {
    HMODULE planted = ::LoadLibraryW(kPlanted);
    ASSERT_NE(planted, nullptr) << "before the restriction the program's own folder is searched";
    ::FreeLibrary(planted);

    ASSERT_TRUE(RestrictDllSearchToSystemFolder());
    EXPECT_EQ(::LoadLibraryW(kPlanted), nullptr);
    DWORD error = ::GetLastError();
    EXPECT_EQ(error, DWORD(ERROR_MOD_NOT_FOUND));

    HMODULE system = ::LoadLibraryW(L"version.dll");
    EXPECT_NE(system, nullptr) << "the system folder's DLLs still load";
    if (system) ::FreeLibrary(system);
}
}  // namespace
