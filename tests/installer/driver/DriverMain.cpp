// qimbal-driver <scenario> <Qimbal.exe> <game folder> <expected files> <work folder> <report>
//               [--shots <folder>] [--patience <seconds>] [--payload <archive>]
// Operates the installer as a player would and checks what it shows and what
// it leaves in the game folder. Appends its findings and PASS or FAIL to the
// report; exits 0 on PASS.
#include "QimbalRun.h"
#include "Scenarios.h"

#include <cstdio>
#include <cwchar>
#include <cstdlib>

int wmain(int argc, wchar_t* argv[]) {
    if (argc < 7) {
        std::fwprintf(stderr, L"usage: qimbal-driver <scenario> <Qimbal.exe> <game folder> <expected files> "
                              L"<work folder> <report> [--shots <folder>] [--patience <seconds>] "
                              L"[--payload <archive>]\nscenarios: %ls\n",
                      ScenarioNames());
        return 2;
    }
    std::wstring shots, payload;
    for (int i = 7; i + 1 < argc; i += 2) {
        if (std::wcscmp(argv[i], L"--shots") == 0) shots = argv[i + 1];
        else if (std::wcscmp(argv[i], L"--payload") == 0) payload = argv[i + 1];
        else if (std::wcscmp(argv[i], L"--patience") == 0) g_patienceMs = DWORD(std::wcstoul(argv[i + 1], nullptr, 10)) * 1000;
    }
    ScenarioSetup setup{argv[2], argv[3], argv[4], argv[5], payload, Screenshots(shots)};
    Report report;
    if (!RunScenario(argv[1], setup, report)) {
        std::fwprintf(stderr, L"unknown scenario %ls; scenarios: %ls\n", argv[1], ScenarioNames());
        return 2;
    }
    if (!report.WriteTo(argv[6], argv[1])) std::fwprintf(stderr, L"cannot write the report %ls\n", argv[6]);
    return report.Passed() ? 0 : 1;
}
