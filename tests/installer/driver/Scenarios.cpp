#include "Scenarios.h"

#include "FolderChecks.h"
#include "PayloadVariant.h"
#include "QimbalRun.h"

#include <commctrl.h>

namespace {
const wchar_t kTitle[] = L"《Marovia》V1.0汉化补丁";
const wchar_t kOtherVersionTitle[] = L"《Marovia》V1.1汉化补丁";
const int kInstallButton = 1000, kExitButton = 1001, kProgressBar = 1003, kStatusLabel = 1004;
const size_t kTextsEntryIndex = 5;  // 382_Texts.xml in the payload

struct ExpectedBox {
    const wchar_t* caption;
    const wchar_t* text;
    bool textIsPrefix;
};
const ExpectedBox kNotGameFolder{L"Qimbal组出品", L"请将本程序放到游戏主目录下运行!", false};
const ExpectedBox kInstalled{L"Qimbal组出品", L"\r\n《Marovia》汉化成功!\r\n", true};
const ExpectedBox kFailed{L"错误", L"汉化安装失败\r\n", false};
const ExpectedBox kCannotOpen{L"错误", L"打开文件错误", false};
const ExpectedBox kCannotExtract{L"错误", L"解压文件错误", false};
const ExpectedBox kAlreadyRunning{L"错误", L"汉化程序已运行!", false};

enum class Action { InstallButton, EnterKey, OkCommand, ExitButton, EscapeKey };

bool Matches(const MessageBoxSeen& seen, const ExpectedBox& expected) {
    if (seen.caption != expected.caption) return false;
    return expected.textIsPrefix ? seen.text.compare(0, wcslen(expected.text), expected.text) == 0
                                 : seen.text == expected.text;
}

void CheckBoxes(Report& report, const std::vector<MessageBoxSeen>& seen, const std::vector<ExpectedBox>& expected) {
    for (const MessageBoxSeen& box : seen) report.Note(L"message box \"" + box.caption + L"\": " + Visible(box.text));
    if (!report.Check(seen.size() == expected.size(), L"wrong number of message boxes")) return;
    for (size_t i = 0; i < seen.size(); ++i)
        report.Check(Matches(seen[i], expected[i]), L"unexpected message box " + std::to_wstring(i + 1));
}

void CheckControl(Report& report, HWND main, int id, const wchar_t* windowClass, const wchar_t* text, bool visible) {
    HWND control = ::GetDlgItem(main, id);
    std::wstring name = L"control " + std::to_wstring(id);
    if (!report.Check(control != nullptr, name + L" missing")) return;
    report.Check(_wcsicmp(WindowClass(control).c_str(), windowClass) == 0, name + L" is a " + WindowClass(control));
    if (text) report.Check(WindowText(control) == text, name + L" reads " + WindowText(control));
    report.Check(bool(::IsWindowVisible(control)) == visible, name + (visible ? L" hidden" : L" shown"));
}

void CheckMainWindow(Report& report, HWND main) {
    CheckControl(report, main, kInstallButton, L"Button", L"安装汉化", true);
    CheckControl(report, main, kExitButton, L"Button", L"退出", true);
    CheckControl(report, main, kProgressBar, PROGRESS_CLASSW, nullptr, false);
    CheckControl(report, main, kStatusLabel, L"Static", nullptr, false);
    GUITHREADINFO gui = {};
    gui.cbSize = sizeof(gui);
    DWORD thread = ::GetWindowThreadProcessId(main, nullptr);
    report.Check(::GetGUIThreadInfo(thread, &gui) && gui.hwndFocus == ::GetDlgItem(main, kInstallButton),
                 L"the keyboard focus is not on the install button");
}

void Act(HWND main, Action action) {
    switch (action) {
    case Action::InstallButton: ClickButton(main, kInstallButton); break;
    case Action::ExitButton: ClickButton(main, kExitButton); break;
    // The dialog manager's OK command; the template has no control with its id.
    case Action::OkCommand: ::PostMessageW(main, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); break;
    // Keys go to the focused control, where the dialog manager turns them into commands.
    case Action::EnterKey: ::PostMessageW(::GetDlgItem(main, kInstallButton), WM_KEYDOWN, VK_RETURN, 0); break;
    case Action::EscapeKey: ::PostMessageW(::GetDlgItem(main, kInstallButton), WM_KEYDOWN, VK_ESCAPE, 0); break;
    }
}

// Starts exe in the game folder, checks its window, acts on it, and answers
// every message box until the program ends.
bool Operate(const ScenarioSetup& setup, const std::wstring& exe, Action action, Report& report,
             std::vector<MessageBoxSeen>& seen) {
    QimbalRun run;
    if (!report.Check(run.Start(exe, setup.game), L"cannot start " + exe)) return false;
    HWND main = run.WaitForMainWindow(kTitle);
    if (!report.Check(main != nullptr, L"no window titled with the window title")) return false;
    CheckMainWindow(report, main);
    if (action == Action::InstallButton) report.Check(setup.shots.Take(L"main-window"), L"no screenshot of the window");
    Act(main, action);
    bool ended = run.AnswerBoxesUntilExit(seen, [&](const MessageBoxSeen& box) {
        if (Matches(box, kInstalled)) report.Check(setup.shots.Take(L"completion"), L"no screenshot of the message");
    });
    report.Check(ended, L"the program did not end");
    report.Check(!ended || run.ExitCode() == 0, L"exit code " + std::to_wstring(run.ExitCode()));
    return ended;
}

std::wstring Game(const ScenarioSetup& setup, const wchar_t* path) { return setup.game + L"\\" + path; }
std::wstring Expect(const ScenarioSetup& setup, const wchar_t* name) { return setup.expect + L"\\" + name; }

void CheckInstalled(const ScenarioSetup& setup, Report& report) {
    CheckSameBytes(report, Game(setup, L"Brinefall_Data\\resources.assets"), Expect(setup, L"resources.assets.patched"));
    CheckSameBytes(report, Game(setup, L"Brinefall_Data\\resources.assets_bak"), Expect(setup, L"resources.assets.original"));
    CheckHasAttributes(report, Game(setup, L"Brinefall_Data\\resources.assets_bak"), FILE_ATTRIBUTE_HIDDEN);
    CheckSameBytes(report, Game(setup, L"External\\Fonts.assetbundle"), Expect(setup, L"Fonts.assetbundle.patched"));
    CheckAttributesAre(report, Game(setup, L"External\\Fonts.assetbundle"), FILE_ATTRIBUTE_ARCHIVE);
    CheckMissing(report, Game(setup, L"_cn_dat.bin"));
    CheckMissing(report, Game(setup, L"Brinefall_Data\\Ostrak.exe"));
    CheckMissing(report, Game(setup, L"Brinefall_Data\\resources.assets_unpak"));
}

// The asset file as before the run, and no backup made.
void CheckAssetsUntouched(const ScenarioSetup& setup, Report& report) {
    CheckSameBytes(report, Game(setup, L"Brinefall_Data\\resources.assets"), Expect(setup, L"resources.assets.original"));
    CheckMissing(report, Game(setup, L"Brinefall_Data\\resources.assets_bak"));
    CheckMissing(report, Game(setup, L"Brinefall_Data\\Ostrak.exe"));
}

void Install(const ScenarioSetup& setup, Report& report, Action action) {
    std::vector<MessageBoxSeen> seen;
    if (!Operate(setup, setup.qimbal, action, report, seen)) return;
    CheckBoxes(report, seen, {kInstalled});
    CheckInstalled(setup, report);
}

void LeaveUntouched(const ScenarioSetup& setup, Report& report, Action action, const std::vector<ExpectedBox>& boxes) {
    FolderSnapshot before = TakeSnapshot(setup.game);
    std::vector<MessageBoxSeen> seen;
    if (!Operate(setup, setup.qimbal, action, report, seen)) return;
    CheckBoxes(report, seen, boxes);
    CheckUnchanged(report, before, TakeSnapshot(setup.game));
}

void SecondInstance(const ScenarioSetup& setup, Report& report) {
    FolderSnapshot before = TakeSnapshot(setup.game);
    QimbalRun first;
    if (!report.Check(first.Start(setup.qimbal, setup.game), L"cannot start the first instance")) return;
    HWND main = first.WaitForMainWindow(kTitle);
    if (!report.Check(main != nullptr, L"the first instance shows no window")) return;

    QimbalRun second;
    std::vector<MessageBoxSeen> seenBySecond;
    report.Check(second.Start(setup.qimbal, setup.game), L"cannot start the second instance");
    report.Check(second.AnswerBoxesUntilExit(seenBySecond), L"the second instance did not end");
    CheckBoxes(report, seenBySecond, {kAlreadyRunning});
    report.Check(FindProcessWindow(second.ProcessId(), kTitle) == nullptr, L"the second instance showed a window");
    report.Check(!first.HasEnded() && FindProcessWindow(first.ProcessId(), kTitle) == main,
                 L"the first instance did not keep running");

    ClickButton(main, kExitButton);
    std::vector<MessageBoxSeen> seenByFirst;
    report.Check(first.AnswerBoxesUntilExit(seenByFirst), L"the first instance did not end");
    CheckBoxes(report, seenByFirst, {});
    CheckUnchanged(report, before, TakeSnapshot(setup.game));
}

// Any top-level window with exactly the window title refuses a start; one
// differing in a single character does not.
void ForeignWindow(const ScenarioSetup& setup, Report& report) {
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = ::DefWindowProcW;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"QimbalDriverForeignWindow";
    ::RegisterClassW(&windowClass);
    HWND foreign = ::CreateWindowW(windowClass.lpszClassName, kTitle, WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                                   nullptr, windowClass.hInstance, nullptr);
    if (!report.Check(foreign != nullptr, L"cannot create the foreign window")) return;

    QimbalRun refused;
    std::vector<MessageBoxSeen> seen;
    report.Check(refused.Start(setup.qimbal, setup.game), L"cannot start the installer");
    report.Check(refused.AnswerBoxesUntilExit(seen), L"the refused installer did not end");
    CheckBoxes(report, seen, {kAlreadyRunning});

    ::SetWindowTextW(foreign, kOtherVersionTitle);
    QimbalRun accepted;
    report.Check(accepted.Start(setup.qimbal, setup.game), L"cannot start the installer again");
    HWND main = accepted.WaitForMainWindow(kTitle);
    if (report.Check(main != nullptr, L"a window of another title prevented the start")) {
        ClickButton(main, kExitButton);
        seen.clear();
        report.Check(accepted.AnswerBoxesUntilExit(seen), L"the installer did not end");
        CheckBoxes(report, seen, {});
    }
    ::DestroyWindow(foreign);
}

void RunVariant(const ScenarioSetup& setup, Report& report, const Bytes& payload, const wchar_t* name,
                const std::vector<ExpectedBox>& boxes) {
    std::wstring variant = setup.work + L"\\" + name;
    std::wstring error;
    if (!report.Check(WriteVariant(setup.qimbal, variant, payload, error), error)) return;
    std::vector<MessageBoxSeen> seen;
    if (!Operate(setup, variant, Action::InstallButton, report, seen)) return;
    CheckBoxes(report, seen, boxes);
    CheckHasAttributes(report, Game(setup, L"_cn_dat.bin"), FILE_ATTRIBUTE_HIDDEN);  // kept for inspection
    CheckAssetsUntouched(setup, report);
}

void ArchiveNotAZip(const ScenarioSetup& setup, Report& report) {
    const char junk[] = "this is not a zip archive";
    RunVariant(setup, report, Bytes(junk, junk + sizeof junk), L"Qimbal-notzip.exe", {kCannotOpen, kFailed});
    CheckSameBytes(report, Game(setup, L"External\\Fonts.assetbundle"), Expect(setup, L"Fonts.assetbundle.original"));
    CheckMissing(report, Game(setup, L"Brinefall_Data\\resources.assets_unpak"));
}

// Entries before the damaged one are extracted; the damaged one is never written.
void ChecksumMismatch(const ScenarioSetup& setup, Report& report) {
    Bytes payload = ReadPayload(setup.qimbal);
    std::wstring error;
    if (!report.Check(!payload.empty(), L"cannot read the payload of " + setup.qimbal) ||
        !report.Check(CorruptEntryChecksum(payload, kTextsEntryIndex, error), error))
        return;
    RunVariant(setup, report, payload, L"Qimbal-badcrc.exe", {kCannotExtract, kFailed});
    CheckSameBytes(report, Game(setup, L"External\\Fonts.assetbundle"), Expect(setup, L"Fonts.assetbundle.patched"));
    CheckHasAttributes(report, Game(setup, L"Brinefall_Data\\resources.assets_unpak\\372_common.xml"),
                       FILE_ATTRIBUTE_HIDDEN);
    CheckMissing(report, Game(setup, L"Brinefall_Data\\resources.assets_unpak\\382_Texts.xml"));
}

// A file of the game held open without sharing, as by the running game, cannot
// be replaced: the extraction stops there with its message.
void FileInUse(const ScenarioSetup& setup, Report& report) {
    std::wstring fonts = Game(setup, L"External\\Fonts.assetbundle");
    HANDLE held = ::CreateFileW(fonts.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (!report.Check(held != INVALID_HANDLE_VALUE, L"cannot hold " + fonts)) return;
    std::vector<MessageBoxSeen> seen;
    bool ended = Operate(setup, setup.qimbal, Action::InstallButton, report, seen);
    ::CloseHandle(held);
    if (!ended) return;
    CheckBoxes(report, seen, {kCannotExtract, kFailed});
    CheckSameBytes(report, fonts, Expect(setup, L"Fonts.assetbundle.original"));
    CheckHasAttributes(report, Game(setup, L"_cn_dat.bin"), FILE_ATTRIBUTE_HIDDEN);
    CheckMissing(report, Game(setup, L"Brinefall_Data\\resources.assets_unpak"));
    CheckAssetsUntouched(setup, report);
}

// The repacker fails on the damaged asset file and restores it.
void FailedRepack(const ScenarioSetup& setup, Report& report) {
    std::vector<MessageBoxSeen> seen;
    if (!Operate(setup, setup.qimbal, Action::InstallButton, report, seen)) return;
    CheckBoxes(report, seen, {kFailed});
    CheckAssetsUntouched(setup, report);
    CheckMissing(report, Game(setup, L"_cn_dat.bin"));
    CheckMissing(report, Game(setup, L"Brinefall_Data\\resources.assets_unpak"));
}
}  // namespace

const wchar_t* ScenarioNames() {
    return L"install, install-enter, ok-command, outside, exit, escape, second-instance, foreign-window, "
           L"archive-not-zip, checksum-mismatch, file-in-use, failed-repack";
}

bool RunScenario(const std::wstring& name, const ScenarioSetup& setup, Report& report) {
    if (name == L"install") Install(setup, report, Action::InstallButton);
    else if (name == L"install-enter") Install(setup, report, Action::EnterKey);
    else if (name == L"ok-command") Install(setup, report, Action::OkCommand);
    else if (name == L"outside") LeaveUntouched(setup, report, Action::InstallButton, {kNotGameFolder, kFailed});
    else if (name == L"exit") LeaveUntouched(setup, report, Action::ExitButton, {});
    else if (name == L"escape") LeaveUntouched(setup, report, Action::EscapeKey, {});
    else if (name == L"second-instance") SecondInstance(setup, report);
    else if (name == L"foreign-window") ForeignWindow(setup, report);
    else if (name == L"archive-not-zip") ArchiveNotAZip(setup, report);
    else if (name == L"checksum-mismatch") ChecksumMismatch(setup, report);
    else if (name == L"file-in-use") FileInUse(setup, report);
    else if (name == L"failed-repack") FailedRepack(setup, report);
    else return false;
    return true;
}
