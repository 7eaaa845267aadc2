// The expected folder (ScenarioSetup::expect) is the game folder as a correct
// installation leaves it, made natively with ostrak -in from the same patch:
// every file there must be in the game folder with the same bytes.
#include "OwnGameScenarios.h"

#include "FolderChecks.h"
#include "QimbalRun.h"

namespace {
// As the walkthrough's patch.ini gives them.
const wchar_t kTitle[] = L"《Ludum Thirty》V1.0汉化补丁";
const wchar_t kCaption[] = L"某某汉化组出品";
const wchar_t kCompletion[] = L"\r\n《Ludum Thirty》汉化成功!\r\n\r\n翻译: 某某\r\n校对: 某某\r\n\r\n某某汉化组出品  "
                              L"https://example.org/ld30-patch";
const wchar_t kErrorCaption[] = L"错误";
const wchar_t kFailed[] = L"汉化安装失败\r\n";
const wchar_t kAlreadyRunning[] = L"汉化程序已运行!";
const wchar_t* const kAssetFiles[] = {L"Ld30_Data\\mainData", L"Ld30_Data\\sharedassets0.assets",
                                      L"Ld30_Data\\level1", L"Ld30_Data\\Fonts\\dialogue.assetbundle"};
const int kInstallButton = 1000, kExitButton = 1001;

// A failure box's first line is the window's own text for it; why and what
// to do follow (prefix: only that first part is given).
void CheckBoxes(Report& report, const std::vector<MessageBoxSeen>& seen, const std::wstring& caption,
                const std::wstring& text, bool prefix = false) {
    for (const MessageBoxSeen& box : seen) report.Note(L"message box \"" + box.caption + L"\": " + box.text);
    if (!report.Check(seen.size() == 1, L"not one message box")) return;
    report.Check(seen[0].caption == caption, L"unexpected caption");
    size_t differs = 0;
    while (differs < seen[0].text.size() && differs < text.size() && seen[0].text[differs] == text[differs]) ++differs;
    const bool same = prefix ? differs == text.size() && seen[0].text.size() > text.size() : seen[0].text == text;
    report.Check(same, L"unexpected message box text, from character " + std::to_wstring(differs));
}

// Starts the installer in the game folder, presses "安装汉化" and answers every box.
bool Install(const ScenarioSetup& setup, Report& report, std::vector<MessageBoxSeen>& seen) {
    QimbalRun run;
    HWND main = run.StartWithWindow(setup.qimbal, setup.game, kTitle);
    if (!report.Check(main != nullptr, L"no window titled with the patch's own title")) return false;
    report.Check(setup.shots.Take(L"own-game-window"), L"no screenshot of the window");
    ClickButton(main, kInstallButton);
    bool ended = run.AnswerBoxesUntilExit(seen);
    report.Check(ended, L"the program did not end");
    return ended;
}

void Installed(const ScenarioSetup& setup, Report& report) {
    FolderSnapshot before = TakeSnapshot(setup.game);
    std::vector<MessageBoxSeen> seen;
    if (!Install(setup, report, seen)) return;
    CheckBoxes(report, seen, kCaption, kCompletion);
    for (const auto& expected : TakeSnapshot(setup.expect))
        if (!(expected.second.attributes & FILE_ATTRIBUTE_DIRECTORY))
            CheckSameFile(report, setup.game + L"\\" + expected.first, setup.expect + L"\\" + expected.first);
    std::vector<std::wstring> backups;
    for (const wchar_t* file : kAssetFiles) {
        // The backup, and the repacker's record of what it wrote.
        for (const wchar_t* suffix : {L"_bak", L"_packed"}) {
            backups.push_back(std::wstring(file) + suffix);
            CheckHasAttributes(report, setup.game + L"\\" + backups.back(), FILE_ATTRIBUTE_HIDDEN);
        }
        CheckMissing(report, setup.game + L"\\" + file + L"_unpak");
    }
    CheckMissing(report, setup.game + L"\\Ld30_Data\\Ostrak.exe");
    CheckMissing(report, setup.game + L"\\patch.ini");
    // Nothing left behind: no kept original, no work file; only the backups and records are new.
    CheckSamePaths(report, before, TakeSnapshot(setup.game), backups);
}

void Failed(const ScenarioSetup& setup, Report& report) {
    FolderSnapshot before = TakeSnapshot(setup.game);
    std::vector<MessageBoxSeen> seen;
    if (!Install(setup, report, seen)) return;
    CheckBoxes(report, seen, kErrorCaption, kFailed, true);
    // Below the first line, the file that failed, and the repacker's own words for why.
    if (!seen.empty()) report.Check(seen[0].text.find(L"Ostrak.exe 的报告:") != std::wstring::npos, L"no reason of the repacker's");
    CheckUnchanged(report, before, TakeSnapshot(setup.game));
}

// A second start finds the first one's window by the patch's own title.
void SecondInstance(const ScenarioSetup& setup, Report& report) {
    FolderSnapshot before = TakeSnapshot(setup.game);
    QimbalRun first;
    HWND main = first.StartWithWindow(setup.qimbal, setup.game, kTitle);
    if (!report.Check(main != nullptr, L"the first instance shows no window")) return;
    QimbalRun second;
    std::vector<MessageBoxSeen> seen;
    report.Check(second.Start(setup.qimbal, setup.game), L"cannot start the second installer");
    report.Check(second.AnswerBoxesUntilExit(seen), L"the second installer did not end");
    CheckBoxes(report, seen, kErrorCaption, kAlreadyRunning, true);
    report.Check(FindProcessWindow(second.ProcessId(), kTitle) == nullptr, L"the second installer showed a window");
    ClickButton(main, kExitButton);
    std::vector<MessageBoxSeen> seenByFirst;
    report.Check(first.AnswerBoxesUntilExit(seenByFirst), L"the first instance did not end");
    CheckUnchanged(report, before, TakeSnapshot(setup.game));
}
}  // namespace


bool RunOwnGameScenario(const std::wstring& name, const ScenarioSetup& setup, Report& report) {
    if (name == L"own-game-install") Installed(setup, report);
    else if (name == L"own-game-failed") Failed(setup, report);
    else if (name == L"own-game-second-instance") SecondInstance(setup, report);
    else return false;
    return true;
}
