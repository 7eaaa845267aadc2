#include "Scenarios.h"

#include "FolderChecks.h"
#include "HeldRepacker.h"
#include "OwnGameScenarios.h"
#include "PayloadVariant.h"
#include "QimbalRun.h"

#include <commctrl.h>

namespace {
const wchar_t kTitle[] = L"《Marovia》V1.0汉化补丁";
const wchar_t kOtherVersionTitle[] = L"《Marovia》V1.1汉化补丁";
const int kInstallButton = 1000, kExitButton = 1001, kProgressBar = 1003, kStatusLabel = 1004;
const wchar_t kStatusAtStart[] = L"汉化安装中... 请稍等...";  // the template's text
const size_t kTextsEntryIndex = 5;  // 382_Texts.xml in the payload
// The archive file an earlier installer wrote, relative to the game folder; none is written now.
const wchar_t kArchive[] = L"_cn_dat.bin";
const wchar_t kBackup[] = L"Brinefall_Data\\resources.assets_bak";
// The repacker's record of what it wrote, beside the backup.
const wchar_t kRecord[] = L"Brinefall_Data\\resources.assets_packed";
// The rebuild the repacker writes first, before it becomes the asset file.
const wchar_t kRebuild[] = L"Brinefall_Data\\resources.assets_new";
const wchar_t kRepacker[] = L"Brinefall_Data\\Ostrak.exe";
const wchar_t kReplacementFolder[] = L"Brinefall_Data\\resources.assets_unpak";
const wchar_t kFontsAside[] = L"External\\Fonts.assetbundle.qimbal-kept";
const wchar_t kLock[] = L"Qimbal.lock";

struct ExpectedBox {
    const wchar_t* caption;
    const wchar_t* text;
    bool textIsPrefix;
};
// Every failure box opens with its own text, then says why and what to do.
const ExpectedBox kNotGameFolder{L"Qimbal组出品", L"请将本程序放到游戏主目录下运行!\r\n", true};
const ExpectedBox kInstalled{L"Qimbal组出品", L"\r\n《Marovia》汉化成功!\r\n", true};
const ExpectedBox kFailed{L"错误", L"汉化安装失败\r\n", true};
// After a box that gave the cause and the remedy, the failure message says them no more.
const ExpectedBox kFailedAlone{L"错误", L"汉化安装失败\r\n", false};
const ExpectedBox kCannotOpen{L"错误", L"打开文件错误\r\n", true};
const ExpectedBox kCannotExtract{L"错误", L"解压文件错误\r\n", true};
const ExpectedBox kAlreadyRunning{L"错误", L"汉化程序已运行!\r\n", true};
const ExpectedBox kFontsNotPutBack{L"错误", L"以下文件未能恢复原状:\r\n.\\External\\Fonts.assetbundle\r\n", true};
// The window's standard report of a file error, captioned with the program's name.
const ExpectedBox kDiskFull{L"Qimbal", L"磁盘已满。\r\n", true};

// What a box must say besides its first line: the cause and the remedy.
void CheckSays(Report& report, const std::vector<MessageBoxSeen>& seen, size_t box,
               std::initializer_list<const wchar_t*> phrases) {
    if (!report.Check(box < seen.size(), L"no message box " + std::to_wstring(box + 1))) return;
    for (const wchar_t* phrase : phrases)
        report.Check(seen[box].text.find(phrase) != std::wstring::npos,
                     L"message box " + std::to_wstring(box + 1) + L" does not say " + Visible(phrase));
}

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
    HWND main = run.StartWithWindow(exe, setup.game, kTitle);
    if (run.Retried()) report.Note(L"the window did not appear at the first start; started again");
    if (!report.Check(main != nullptr, L"no window titled with the window title")) return false;
    CheckMainWindow(report, main);
    if (action == Action::InstallButton) report.Check(setup.shots.Take(L"main-window"), L"no screenshot of the window");
    DWORD acted = ::GetTickCount();
    Act(main, action);
    bool ended = run.AnswerBoxesUntilExit(seen, [&](const MessageBoxSeen& box) {
        if (!Matches(box, kInstalled)) return;
        // The benchmark's figure: the installation without the starts of the programs.
        report.Note(L"the completion message came " + std::to_wstring(::GetTickCount() - acted) + L" ms after the command");
        report.Check(setup.shots.Take(L"completion"), L"no screenshot of the message");
    });
    report.Check(ended, L"the program did not end");
    report.Check(!ended || run.ExitCode() == 0, L"exit code " + std::to_wstring(run.ExitCode()));
    return ended;
}

std::wstring Game(const ScenarioSetup& setup, const wchar_t* path) { return setup.game + L"\\" + path; }
std::wstring Expect(const ScenarioSetup& setup, const wchar_t* name) { return setup.expect + L"\\" + name; }

// replacementFolderBack: a folder of the replacement folder's name was there
// before the installation, and is there again afterwards.
void CheckInstalled(const ScenarioSetup& setup, Report& report, bool replacementFolderBack = false) {
    CheckSameBytes(report, Game(setup, L"Brinefall_Data\\resources.assets"), Expect(setup, L"resources.assets.patched"));
    CheckSameBytes(report, Game(setup, L"Brinefall_Data\\resources.assets_bak"), Expect(setup, L"resources.assets.original"));
    CheckHasAttributes(report, Game(setup, L"Brinefall_Data\\resources.assets_bak"), FILE_ATTRIBUTE_HIDDEN);
    CheckHasAttributes(report, Game(setup, kRecord), FILE_ATTRIBUTE_HIDDEN);
    CheckSameBytes(report, Game(setup, L"External\\Fonts.assetbundle"), Expect(setup, L"Fonts.assetbundle.patched"));
    CheckAttributesAre(report, Game(setup, L"External\\Fonts.assetbundle"), FILE_ATTRIBUTE_ARCHIVE);
    CheckMissing(report, Game(setup, L"_cn_dat.bin"));
    CheckMissing(report, Game(setup, L"Brinefall_Data\\Ostrak.exe"));
    if (!replacementFolderBack) CheckMissing(report, Game(setup, L"Brinefall_Data\\resources.assets_unpak"));
}

// The asset file as before the run, and no backup made.
void CheckAssetsUntouched(const ScenarioSetup& setup, Report& report) {
    CheckSameBytes(report, Game(setup, L"Brinefall_Data\\resources.assets"), Expect(setup, L"resources.assets.original"));
    CheckMissing(report, Game(setup, L"Brinefall_Data\\resources.assets_bak"));
    CheckMissing(report, Game(setup, L"Brinefall_Data\\Ostrak.exe"));
}

// Answers the run's boxes until it ends: the completion message alone, and
// the folder installed with nothing else changed since before.
void AnswerUntilInstalled(QimbalRun& run, const ScenarioSetup& setup, Report& report, const FolderSnapshot& before) {
    std::vector<MessageBoxSeen> seen;
    report.Check(run.AnswerBoxesUntilExit(seen), L"the program did not end");
    CheckBoxes(report, seen, {kInstalled});
    CheckInstalled(setup, report);
    CheckSamePaths(report, before, TakeSnapshot(setup.game), {kBackup, kRecord});
}

// Installed, and nothing else left behind: no kept original, no archive.
void Install(const ScenarioSetup& setup, Report& report, Action action) {
    FolderSnapshot before = TakeSnapshot(setup.game);
    std::vector<MessageBoxSeen> seen;
    if (!Operate(setup, setup.qimbal, action, report, seen)) return;
    CheckBoxes(report, seen, {kInstalled});
    CheckInstalled(setup, report);
    CheckSamePaths(report, before, TakeSnapshot(setup.game), {kBackup, kRecord});
}

void LeaveUntouched(const ScenarioSetup& setup, Report& report, Action action, const std::vector<ExpectedBox>& boxes) {
    FolderSnapshot before = TakeSnapshot(setup.game);
    std::vector<MessageBoxSeen> seen;
    if (!Operate(setup, setup.qimbal, action, report, seen)) return;
    CheckBoxes(report, seen, boxes);
    CheckUnchanged(report, before, TakeSnapshot(setup.game));
}

// Starts another installer in the game folder: it must say "already running"
// and end without a window of its own.
void CheckRefusedAtStart(const ScenarioSetup& setup, Report& report, const std::wstring& which) {
    QimbalRun refused;
    std::vector<MessageBoxSeen> seen;
    report.Check(refused.Start(setup.qimbal, setup.game), L"cannot start the " + which + L" installer");
    report.Check(refused.AnswerBoxesUntilExit(seen), L"the " + which + L" installer did not end");
    CheckBoxes(report, seen, {kAlreadyRunning});
    report.Check(FindProcessWindow(refused.ProcessId(), kTitle) == nullptr, L"the " + which + L" installer showed a window");
}

void SecondInstance(const ScenarioSetup& setup, Report& report) {
    FolderSnapshot before = TakeSnapshot(setup.game);
    QimbalRun first;
    if (!report.Check(first.Start(setup.qimbal, setup.game), L"cannot start the first instance")) return;
    HWND main = first.WaitForMainWindow(kTitle);
    if (!report.Check(main != nullptr, L"the first instance shows no window")) return;

    CheckRefusedAtStart(setup, report, L"second");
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

// A failed installation with another payload: every game file as before, and
// no archive file written.
void RunVariant(const ScenarioSetup& setup, Report& report, const Bytes& payload, const std::wstring& name,
                const std::vector<ExpectedBox>& boxes) {
    std::wstring variant = setup.work + L"\\" + name;
    std::wstring error;
    if (!report.Check(WriteVariant(setup.qimbal, variant, payload, error), error)) return;
    FolderSnapshot before = TakeSnapshot(setup.game);
    std::vector<MessageBoxSeen> seen;
    if (!Operate(setup, variant, Action::InstallButton, report, seen)) return;
    CheckBoxes(report, seen, boxes);
    CheckMissing(report, Game(setup, kArchive));
    CheckUnchanged(report, before, TakeSnapshot(setup.game));
}

void ArchiveNotAZip(const ScenarioSetup& setup, Report& report) {
    const char junk[] = "this is not a zip archive";
    RunVariant(setup, report, Bytes(junk, junk + sizeof junk), L"Qimbal-notzip.exe", {kCannotOpen, kFailedAlone});
    CheckSameBytes(report, Game(setup, L"External\\Fonts.assetbundle"), Expect(setup, L"Fonts.assetbundle.original"));
    CheckMissing(report, Game(setup, L"Brinefall_Data\\resources.assets_unpak"));
}

// The damaged entry is never written, and the entries extracted before it go
// again: the font bundle is the game's own once more.
void ChecksumMismatch(const ScenarioSetup& setup, Report& report) {
    Bytes payload = ReadPayload(setup.qimbal);
    std::wstring error;
    if (!report.Check(!payload.empty(), L"cannot read the payload of " + setup.qimbal) ||
        !report.Check(CorruptEntryChecksum(payload, kTextsEntryIndex, error), error))
        return;
    RunVariant(setup, report, payload, L"Qimbal-badcrc.exe", {kCannotExtract, kFailedAlone});
    CheckSameBytes(report, Game(setup, L"External\\Fonts.assetbundle"), Expect(setup, L"Fonts.assetbundle.original"));
    CheckMissing(report, Game(setup, L"Brinefall_Data\\resources.assets_unpak"));
}

// The archive cannot be read on at each entry in turn, so every state of a
// part-way extraction is rolled back once: after none of the entries, after
// the font bundle replaced, after the replacement folder made, and so on.
void FailedEntry(const ScenarioSetup& setup, Report& report) {
    Bytes payload = ReadPayload(setup.qimbal);
    size_t entries = CountEntries(payload);
    if (!report.Check(entries > 0, L"cannot read the payload's entries in " + setup.qimbal)) return;
    for (size_t i = 0; i < entries; ++i) {
        report.SetContext(L"entry " + std::to_wstring(i));
        Bytes variant = payload;
        std::wstring error;
        if (!report.Check(BreakCentralHeader(variant, i, error), error)) continue;
        // The first entry's information cannot be read; the move to a later one fails without a message of its own.
        std::vector<ExpectedBox> boxes = i == 0 ? std::vector<ExpectedBox>{kCannotExtract, kFailedAlone}
                                                : std::vector<ExpectedBox>{kFailed};
        RunVariant(setup, report, variant, L"Qimbal-entry" + std::to_wstring(i) + L".exe", boxes);
    }
}

// Starts the installer, clicks "安装汉化" and answers its boxes until the
// window is idle again, as after a failure that another try can mend; false
// when it is not.
bool TryUntilIdle(QimbalRun& run, const ScenarioSetup& setup, Report& report, std::vector<MessageBoxSeen>& seen) {
    HWND main = run.StartWithWindow(setup.qimbal, setup.game, kTitle);
    if (!report.Check(main != nullptr, L"no window titled with the window title")) return false;
    ClickButton(main, kInstallButton);
    return report.Check(run.AnswerBoxesUntilIdle(seen), L"the window did not stay open after the failure");
}

// Holds the game's file as the running game does (share: what it lets others
// do) while an installation tries and fails, then lets go; false when the
// file could not be held or the window did not stay open.
bool TryWhileHeld(const ScenarioSetup& setup, Report& report, const std::wstring& file, DWORD share, QimbalRun& run,
                  std::vector<MessageBoxSeen>& seen) {
    HANDLE held = ::CreateFileW(file.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr);
    if (!report.Check(held != INVALID_HANDLE_VALUE, L"cannot hold " + file)) return false;
    bool idle = TryUntilIdle(run, setup, report, seen);
    ::CloseHandle(held);
    return idle;
}

// Once the cause is gone (the game let go, room again), another click of the
// open window installs.
void InstallAfter(const wchar_t* context, QimbalRun& run, const ScenarioSetup& setup, Report& report,
                  const FolderSnapshot& before) {
    report.SetContext(context);
    ClickButton(run.MainWindow(), kInstallButton);
    AnswerUntilInstalled(run, setup, report, before);
}

// A file of the game held open without sharing, as by the running game, cannot
// be replaced: the extraction stops there, the box names the file and says to
// close the game, the window stays open, and once the game lets go another
// click installs.
void FileInUse(const ScenarioSetup& setup, Report& report) {
    FolderSnapshot before = TakeSnapshot(setup.game);
    std::wstring fonts = Game(setup, L"External\\Fonts.assetbundle");
    QimbalRun run;
    std::vector<MessageBoxSeen> seen;
    if (!TryWhileHeld(setup, report, fonts, 0, run, seen)) return;
    CheckBoxes(report, seen, {kFailed});
    CheckSays(report, seen, 0, {L"External\\Fonts.assetbundle", L"正在使用", L"关闭"});
    CheckSameBytes(report, fonts, Expect(setup, L"Fonts.assetbundle.original"));
    CheckMissing(report, Game(setup, L"Brinefall_Data\\resources.assets_unpak"));
    CheckAssetsUntouched(setup, report);
    CheckUnchanged(report, before, TakeSnapshot(setup.game));

    InstallAfter(L"the game let go", run, setup, report, before);
}

// The game runs and holds its asset file, as it does while it plays: the
// repack cannot rebuild it and changes nothing; the box names the file and
// says to close the game, with the repacker's own words below; every file is
// as it was. Once the game has ended, a second click installs.
void AssetsInUse(const ScenarioSetup& setup, Report& report) {
    FolderSnapshot before = TakeSnapshot(setup.game);
    std::wstring assets = Game(setup, L"Brinefall_Data\\resources.assets");
    QimbalRun run;
    std::vector<MessageBoxSeen> seen;
    if (!TryWhileHeld(setup, report, assets, FILE_SHARE_READ, run, seen)) return;
    CheckBoxes(report, seen, {kFailed});
    CheckSays(report, seen, 0, {L"Brinefall_Data\\resources.assets", L"正在使用", L"关闭", L"Ostrak.exe 的报告:"});
    CheckAssetsUntouched(setup, report);
    CheckSameBytes(report, Game(setup, L"External\\Fonts.assetbundle"), Expect(setup, L"Fonts.assetbundle.original"));
    CheckUnchanged(report, before, TakeSnapshot(setup.game));

    InstallAfter(L"the game ended", run, setup, report, before);
}

// The repacker fails on the damaged asset file and restores it; the
// installation puts the game's font bundle back.
void FailedRepack(const ScenarioSetup& setup, Report& report) {
    FolderSnapshot before = TakeSnapshot(setup.game);
    std::vector<MessageBoxSeen> seen;
    if (!Operate(setup, setup.qimbal, Action::InstallButton, report, seen)) return;
    CheckBoxes(report, seen, {kFailed});
    CheckAssetsUntouched(setup, report);
    CheckMissing(report, Game(setup, L"_cn_dat.bin"));
    CheckMissing(report, Game(setup, L"Brinefall_Data\\resources.assets_unpak"));
    CheckUnchanged(report, before, TakeSnapshot(setup.game));
}

bool ReadTestPayload(const ScenarioSetup& setup, Report& report, Bytes& payload) {
    return report.Check(!setup.payload.empty(), L"this scenario needs --payload") &&
           report.Check(ReadWholeFile(setup.payload, payload), L"cannot read the payload " + setup.payload);
}

// A copy of Qimbal.exe named name in the work folder, with the test script's payload.
bool WriteTestVariant(const ScenarioSetup& setup, Report& report, const wchar_t* name, std::wstring& variant) {
    Bytes payload;
    if (!ReadTestPayload(setup, report, payload)) return false;
    variant = setup.work + L"\\" + name;
    std::wstring error;
    return report.Check(WriteVariant(setup.qimbal, variant, payload, error), error);
}

// A payload carrying a file under a name the repacker keeps beside the asset
// file (its backup, which a copied data folder brings along): a damaged
// patch, refused before anything is written, with the damaged archive's
// messages; over an earlier installation, the player's backup (the only
// original) stays as it was.
void KeptNamePayload(const ScenarioSetup& setup, Report& report) {
    Bytes payload;
    if (!ReadTestPayload(setup, report, payload)) return;
    RunVariant(setup, report, payload, L"Qimbal-kept-name.exe", {kCannotExtract, kFailedAlone});
    CheckSameBytes(report, Game(setup, kBackup), Expect(setup, L"resources.assets.original"));
}

// The game holds its marker file open without sharing, as a running game may:
// the box names the marker as a file in use (not a folder without the game)
// and says to close the game; the window stays open, and once the game lets
// go, another click installs.
void MarkerHeld(const ScenarioSetup& setup, Report& report) {
    FolderSnapshot before = TakeSnapshot(setup.game);
    std::wstring marker = Game(setup, L"External\\Langs.enc");
    QimbalRun run;
    std::vector<MessageBoxSeen> seen;
    if (!TryWhileHeld(setup, report, marker, 0, run, seen)) return;
    CheckBoxes(report, seen, {kFailed});
    CheckSays(report, seen, 0, {L"External\\Langs.enc", L"正在使用", L"关闭"});
    CheckUnchanged(report, before, TakeSnapshot(setup.game));

    InstallAfter(L"the game let go", run, setup, report, before);
}

// A game folder where no file can be made (the test script mounts it
// read-only): the box says so and what to do, not that another installer
// runs; the window stays open for another try, and nothing changes.
void FolderNotWritable(const ScenarioSetup& setup, Report& report) {
    FolderSnapshot before = TakeSnapshot(setup.game);
    QimbalRun run;
    std::vector<MessageBoxSeen> seen;
    if (!TryUntilIdle(run, setup, report, seen)) return;
    CheckBoxes(report, seen, {kFailed});
    CheckSays(report, seen, 0, {L"Qimbal.lock", L"只读", L"以管理员身份运行"});
    report.Check(seen.empty() || seen[0].text.find(L"正在安装") == std::wstring::npos,
                 L"the box speaks of another installation");
    CheckUnchanged(report, before, TakeSnapshot(setup.game));
    ClickButton(run.MainWindow(), kExitButton);
    std::vector<MessageBoxSeen> after;
    report.Check(run.AnswerBoxesUntilExit(after) && after.empty(), L"the program did not end without a box");
}

// The installation's own folders in the user's temporary folder, where a
// repacker goes whose place in the game folder is too long to start it by.
std::vector<std::wstring> ProgramFoldersInTemp() {
    wchar_t temp[MAX_PATH + 1] = {};
    std::vector<std::wstring> names;
    if (::GetTempPathW(MAX_PATH + 1, temp) == 0) return names;
    WIN32_FIND_DATAW found;
    HANDLE search = ::FindFirstFileW((std::wstring(temp) + L"Qimbal-*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do names.push_back(found.cFileName);
    while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return names;
}

bool TooLongAPath(const std::wstring& path) { return path.size() >= MAX_PATH; }

// A game folder whose path leaves the repacker's place beside the asset files
// too long to start a program by (Wine opens the files by such paths): the
// repacker starts from a folder of the installation's own in the temporary
// folder, the installation succeeds, and neither that folder nor the
// repacker stays anywhere.
void LongPath(const ScenarioSetup& setup, Report& report) {
    report.Check(TooLongAPath(Game(setup, kRepacker)), L"the game folder's path leaves the repacker's place short enough");
    std::vector<std::wstring> before = ProgramFoldersInTemp();
    Install(setup, report, Action::InstallButton);
    report.Check(ProgramFoldersInTemp() == before, L"a folder of the installation's own stayed in the temporary folder");
}

// The same game folder with a temporary folder that leaves no shorter place
// for the repacker either: refused before anything is written, and the box
// says that the path is too long and what to do, not that the repacker
// cannot start.
void PathTooLong(const ScenarioSetup& setup, Report& report) {
    report.Check(TooLongAPath(Game(setup, kRepacker)), L"the game folder's path leaves the repacker's place short enough");
    // The installer inherits the driver's environment.
    std::wstring longTemp = setup.game + L"\\";
    ::SetEnvironmentVariableW(L"TMP", longTemp.c_str());
    ::SetEnvironmentVariableW(L"TEMP", longTemp.c_str());
    FolderSnapshot before = TakeSnapshot(setup.game);
    std::vector<MessageBoxSeen> seen;
    if (Operate(setup, setup.qimbal, Action::InstallButton, report, seen)) {
        CheckBoxes(report, seen, {kFailed});
        CheckSays(report, seen, 0, {L"路径太长", L"个字符", L"较短的位置"});
        CheckUnchanged(report, before, TakeSnapshot(setup.game));
    }
    ::SetEnvironmentVariableW(L"TMP", nullptr);
    ::SetEnvironmentVariableW(L"TEMP", nullptr);
}

// A repacker that cannot start (its file is no program): the installation
// fails, and every game file is as before; the archive went before the start.
void RepackerCannotStart(const ScenarioSetup& setup, Report& report) {
    Bytes payload;
    if (!ReadTestPayload(setup, report, payload)) return;
    RunVariant(setup, report, payload, L"Qimbal-noprogram.exe", {kFailed});
    CheckMissing(report, Game(setup, kArchive));
    CheckMissing(report, Game(setup, kRepacker));
}

// A repacker whose file another program holds after the run has ended: the
// installation neither waits for it without end nor fails because of it; the
// file is left where it is, and nothing else.
void HeldRepacker(const ScenarioSetup& setup, Report& report) {
    std::wstring variant;
    if (!WriteTestVariant(setup, report, L"Qimbal-held.exe", variant)) return;
    HANDLE release = ::CreateEventW(nullptr, TRUE, FALSE, kReleaseHeldRepacker);
    FolderSnapshot before = TakeSnapshot(setup.game);
    std::vector<MessageBoxSeen> seen;
    if (Operate(setup, variant, Action::InstallButton, report, seen)) {
        CheckBoxes(report, seen, {kInstalled});
        CheckSameBytes(report, Game(setup, L"External\\Fonts.assetbundle"), Expect(setup, L"Fonts.assetbundle.patched"));
        CheckHasAttributes(report, Game(setup, kRepacker), FILE_ATTRIBUTE_HIDDEN);
        // The stand-in packs nothing, so no backup either.
        CheckSamePaths(report, before, TakeSnapshot(setup.game), {kRepacker});
    }
    ::SetEvent(release);
    ::CloseHandle(release);
}

// An aside that an installation left long ago, before the game updated its
// font bundle, is no leftover of this patch: the font bundle in place is not
// what the patch writes there, so it is the original. A failed installation
// puts that one back, a successful one replaces it, and the old aside is left
// as it is either way.
void StaleAside(const ScenarioSetup& setup, Report& report) {
    const std::string staleText = "the game's font bundle before its update";
    std::wstring stale = Game(setup, kFontsAside);
    if (!report.Check(WriteTextFile(stale, staleText), L"cannot write " + stale)) return;
    ::SetFileAttributesW(stale.c_str(), FILE_ATTRIBUTE_HIDDEN);
    Bytes payload = ReadPayload(setup.qimbal);
    std::wstring error;
    if (!report.Check(!payload.empty(), L"cannot read the payload of " + setup.qimbal) ||
        !report.Check(CorruptEntryChecksum(payload, kTextsEntryIndex, error), error))
        return;
    report.SetContext(L"a failed installation");
    RunVariant(setup, report, payload, L"Qimbal-stale.exe", {kCannotExtract, kFailedAlone});
    CheckSameBytes(report, Game(setup, L"External\\Fonts.assetbundle"), Expect(setup, L"Fonts.assetbundle.original"));
    ::DeleteFileW(Game(setup, kArchive).c_str());  // kept for inspection; the next installation would delete it

    report.SetContext(L"a successful installation");
    Install(setup, report, Action::InstallButton);
    std::vector<unsigned char> left;
    report.Check(ReadWholeFile(stale, left) && std::string(left.begin(), left.end()) == staleText,
                 L"the stale aside did not stay as it was");
    CheckHasAttributes(report, stale, FILE_ATTRIBUTE_HIDDEN);
}

// Two installations in one game folder, interleaved as when the player starts
// the installer again while the first one's repacker still runs (another
// version of the patch, with another title; or after ending a window that no
// longer answered). A second installer whose window was already open finds
// the folder's lock held when it installs: it says so and changes nothing. A
// third one, started meanwhile, refuses at once, although no window has its
// title. The first installation ends as it would alone.
void TwoInstallers(const ScenarioSetup& setup, Report& report) {
    std::wstring variant;
    if (!WriteTestVariant(setup, report, L"Qimbal-waiting.exe", variant)) return;
    HANDLE running = ::CreateEventW(nullptr, TRUE, FALSE, kRepackerRunning);
    HANDLE release = ::CreateEventW(nullptr, TRUE, FALSE, kReleaseHeldRepacker);
    ::ResetEvent(running);
    ::ResetEvent(release);

    QimbalRun first, second;
    HWND firstMain = first.StartWithWindow(variant, setup.game, kTitle);
    if (report.Check(firstMain != nullptr, L"the first installer shows no window")) {
        // Another version's installer: the other installers do not find this one by its title.
        DWORD_PTR unused = 0;
        ::SendMessageTimeoutW(firstMain, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(kOtherVersionTitle), SMTO_ABORTIFHUNG,
                              g_patienceMs, &unused);
        HWND secondMain = second.StartWithWindow(setup.qimbal, setup.game, kTitle);
        report.Check(secondMain != nullptr, L"the second installer shows no window");
        ClickButton(firstMain, kInstallButton);
        bool repacking = ::WaitForSingleObject(running, g_patienceMs) == WAIT_OBJECT_0;
        if (report.Check(repacking, L"the first installation's repacker did not start") && secondMain) {
            FolderSnapshot during = TakeSnapshot(setup.game);
            ClickButton(secondMain, kInstallButton);
            std::vector<MessageBoxSeen> seenBySecond;
            report.Check(second.AnswerBoxesUntilExit(seenBySecond), L"the second installer did not end");
            CheckBoxes(report, seenBySecond, {kAlreadyRunning, kFailedAlone});
            CheckRefusedAtStart(setup, report, L"third");

            // The lock itself is held without sharing: there, not readable.
            report.Check(Exists(Game(setup, kLock)), L"no lock while the first installation runs");
            CheckUnchanged(report, during, TakeSnapshot(setup.game), {kLock});
            report.Check(!first.HasEnded(), L"the first installer ended while its repacker ran");
        }
    }
    ::SetEvent(release);
    if (firstMain) {
        std::vector<MessageBoxSeen> seenByFirst;
        report.Check(first.AnswerBoxesUntilExit(seenByFirst), L"the first installer did not end");
        CheckBoxes(report, seenByFirst, {kInstalled});
        CheckSameBytes(report, Game(setup, L"External\\Fonts.assetbundle"), Expect(setup, L"Fonts.assetbundle.patched"));
        CheckMissing(report, Game(setup, kFontsAside));
        CheckMissing(report, Game(setup, kReplacementFolder));
        CheckMissing(report, Game(setup, kLock));
        // The stand-in packs nothing: the asset file as it was, and no backup.
        CheckAssetsUntouched(setup, report);
    }
    ::CloseHandle(running);
    ::CloseHandle(release);
}

// A folder of the replacement folder's name, there before the installation (a
// translator's working folder), is neither packed nor deleted: the asset file
// comes out as the patch alone makes it, and the folder is back as it was.
void TranslatorFolder(const ScenarioSetup& setup, Report& report) {
    std::wstring folder = Game(setup, kReplacementFolder);
    ::CreateDirectoryW(folder.c_str(), nullptr);
    ::CreateDirectoryW((folder + L"\\drafts").c_str(), nullptr);
    // A replacement for text asset 7 of the game: packed, it would change the asset file.
    bool written = WriteTextFile(folder + L"\\7_notes7.xml", "a translator's draft of notes 7\r\n") &&
                   WriteTextFile(folder + L"\\hidden.txt", "hidden") &&
                   WriteTextFile(folder + L"\\drafts\\locked.txt", "read-only");
    if (!report.Check(written, L"cannot write the translator's folder")) return;
    ::SetFileAttributesW((folder + L"\\hidden.txt").c_str(), FILE_ATTRIBUTE_HIDDEN);
    ::SetFileAttributesW((folder + L"\\drafts\\locked.txt").c_str(), FILE_ATTRIBUTE_READONLY);

    FolderSnapshot before = TakeSnapshot(setup.game), folderBefore = TakeSnapshot(folder);
    std::vector<MessageBoxSeen> seen;
    if (!Operate(setup, setup.qimbal, Action::InstallButton, report, seen)) return;
    CheckBoxes(report, seen, {kInstalled});
    CheckInstalled(setup, report, true);
    CheckUnchanged(report, folderBefore, TakeSnapshot(folder));
    CheckSamePaths(report, before, TakeSnapshot(setup.game), {kBackup, kRecord});
}

// Fills the file system of the game folder with a file beside it, leaving free bytes free.
// A full disk makes a write fail with a file error, which the window reports
// and survives. The game files are as before, and once there is room again a
// second click in the same window installs: nothing of the failed attempt
// stands in its way. First while the first extracted file (the font bundle)
// is written, on the unpatched game; then while the first text table is,
// over that installation. The archive itself takes no room: it is read from
// the program.
void DiskFull(const ScenarioSetup& setup, Report& report) {
    Bytes fonts;
    if (!report.Check(ReadWholeFile(Expect(setup, L"Fonts.assetbundle.patched"), fonts), L"cannot read the patch's fonts"))
        return;
    const ULONGLONG page = 4096, fontsOnDisk = (fonts.size() + page - 1) / page * page;
    const ULONGLONG unpacked = UncompressedTotal(ReadPayload(setup.qimbal));
    struct Case {
        const wchar_t* what;
        ULONGLONG free;
    } cases[] = {
        {L"writing the first extracted file", fontsOnDisk / 2},
        {L"writing the first text table", fontsOnDisk + 2 * page},
        // Megabytes free before, which the extraction's own files have taken when it stops.
        {L"writing the repacker, the last entry", unpacked - 16 * page},
    };
    const std::wstring ballast = setup.game + L"\\..\\ballast.bin";
    for (const Case& c : cases) {
        report.SetContext(c.what);
        FolderSnapshot before = TakeSnapshot(setup.game);
        if (!FillDisk(setup.game, ballast, c.free, report)) return;
        // The box tells the room there was before the installation, not what its own files left.
        const std::wstring freeBefore = L"安装前只有 " + MegabytesDown(FreeBytes(setup.game));
        QimbalRun run;
        HWND main = run.StartWithWindow(setup.qimbal, setup.game, kTitle);
        std::vector<MessageBoxSeen> seen;
        bool idle = false;
        if (main) {
            ClickButton(main, kInstallButton);
            idle = run.AnswerBoxesUntilIdle(seen);
        }
        ::DeleteFileW(ballast.c_str());  // room again
        if (!report.Check(main != nullptr, L"no window titled with the window title") ||
            !report.Check(idle, L"the window did not come back after the file error"))
            return;
        CheckBoxes(report, seen, {kDiskFull});
        CheckSays(report, seen, 0, {L"磁盘空间不足", freeBefore.c_str(), L"腾出空间"});
        std::wstring status = WindowText(::GetDlgItem(main, kStatusLabel));
        report.Check(status == kStatusAtStart, L"the status line reads " + status + L" after the failure");
        CheckUnchanged(report, before, TakeSnapshot(setup.game));

        ClickButton(main, kInstallButton);
        AnswerUntilInstalled(run, setup, report, before);
    }
}

// Over an earlier installation, a disk with room for the payload but not for
// the rebuild beside the asset file and its backup (the third copy): the pack
// fails and every game file is as it was, the patched ones included. With
// room again, the same installer installs.
void ReinstallDiskFull(const ScenarioSetup& setup, Report& report) {
    Bytes payload = ReadPayload(setup.qimbal);
    std::vector<unsigned char> asset;
    if (!report.Check(!payload.empty(), L"cannot read the payload of " + setup.qimbal) ||
        !report.Check(ReadWholeFile(Game(setup, L"Brinefall_Data\\resources.assets"), asset), L"cannot read the asset file"))
        return;
    // Room for every entry, each rounded up to whole pages, and a quarter of
    // a rebuild.
    const ULONGLONG page = 4096, entries = CountEntries(payload);
    const ULONGLONG extracted = UncompressedTotal(payload) + (entries + 1) * page;
    const ULONGLONG free = extracted + asset.size() / 4;
    const std::wstring ballast = setup.game + L"\\..\\ballast.bin";
    report.SetContext(L"no room for the third copy");
    FolderSnapshot before = TakeSnapshot(setup.game);
    if (!FillDisk(setup.game, ballast, free, report)) return;
    QimbalRun run;
    std::vector<MessageBoxSeen> seen;
    bool idle = TryUntilIdle(run, setup, report, seen);
    ::DeleteFileW(ballast.c_str());  // room again
    if (!idle) return;
    CheckBoxes(report, seen, {kFailed});
    CheckSays(report, seen, 0, {L"磁盘空间不足", L" MB", L"腾出空间", L"Ostrak.exe 的报告:"});
    CheckUnchanged(report, before, TakeSnapshot(setup.game));

    InstallAfter(L"room again", run, setup, report, before);
}

// An archive with an entry whose name climbs out of the game folder is a
// damaged patch: refused before anything is written, with the damaged
// archive's messages, and nothing appears outside the game folder.
void ClimbingEntry(const ScenarioSetup& setup, Report& report) {
    Bytes payload;
    if (!ReadTestPayload(setup, report, payload)) return;
    std::wstring outside = setup.game + L"\\..\\escaped.txt";
    ::DeleteFileW(outside.c_str());
    RunVariant(setup, report, payload, L"Qimbal-climbing.exe", {kCannotExtract, kFailedAlone});
    CheckMissing(report, outside);
    CheckSameBytes(report, Game(setup, L"External\\Fonts.assetbundle"), Expect(setup, L"Fonts.assetbundle.original"));
}

// What the driver saw of the window while the repacker ran.
struct RepackWatch {
    int samples = 0;            // looks at the window while the bar was in the repack's part
    int unanswered = 0;         // times the window did not answer a message within the hung-window limit
    DWORD slowestAnswerMs = 0;  // the longest a message took to be answered
    int buttonsEnabled = 0;     // of the samples, times a button was enabled
    int firstRepackPosition = -1, lastRepackPosition = -1, positions = 0;
    bool closeRefused = false;  // the window stayed after being asked to close
};

// Asks the window to close in every way a player can (the exit button, Esc,
// the close command), all of which a busy window must refuse.
void AskToClose(HWND main) {
    ClickButton(main, kExitButton);
    ::PostMessageW(main, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    ::PostMessageW(main, WM_CLOSE, 0, 0);
}

// Windows calls a window "not responding" once it has not taken a message for five seconds.
const UINT kHungWindowMs = 5000;

// Sends a message the way Windows probes a window; false when it is not
// answered within the hung-window limit.
bool Answers(HWND window, UINT message, WPARAM wParam, DWORD_PTR& result, RepackWatch& watch) {
    DWORD start = ::GetTickCount();
    bool answered = ::SendMessageTimeoutW(window, message, wParam, 0, SMTO_ABORTIFHUNG, kHungWindowMs, &result) != 0;
    DWORD took = ::GetTickCount() - start;
    if (took > watch.slowestAnswerMs) watch.slowestAnswerMs = took;
    if (!answered) ++watch.unanswered;
    return answered;
}

// Watches the window until the first message box: whether it answers, its
// buttons, and the progress bar's position once it is past the extraction's
// part (the repack's hundred steps at the end of the bar's range).
RepackWatch WatchRepack(QimbalRun& run, HWND main) {
    RepackWatch watch;
    HWND bar = ::GetDlgItem(main, kProgressBar);
    bool askedToClose = false;
    DWORD_PTR upper = 0;
    // Looking for a message box walks every window, slowly under Wine: once a second is enough.
    for (DWORD boxLooked = ::GetTickCount(); !run.HasEnded(); ) {
        if (::GetTickCount() - boxLooked >= 1000) {
            if (run.FindBox()) break;
            boxLooked = ::GetTickCount();
        }
        DWORD_PTR position = 0;
        if (upper <= 100) Answers(bar, PBM_GETRANGE, FALSE, upper, watch);
        if (!Answers(bar, PBM_GETPOS, 0, position, watch) || upper <= 100) continue;
        if (int(position) <= int(upper) - 100 || int(position) >= int(upper)) continue;
        ++watch.samples;
        if (::IsWindowEnabled(::GetDlgItem(main, kInstallButton)) || ::IsWindowEnabled(::GetDlgItem(main, kExitButton)))
            ++watch.buttonsEnabled;
        if (int(position) != watch.lastRepackPosition) ++watch.positions;
        if (watch.firstRepackPosition < 0) watch.firstRepackPosition = int(position);
        watch.lastRepackPosition = int(position);
        if (!askedToClose && watch.samples >= 3) {
            AskToClose(main);
            askedToClose = true;
            DWORD_PTR ignored = 0;
            Answers(main, WM_NULL, 0, ignored, watch);  // the requests are behind it in the queue
            watch.closeRefused = ::IsWindow(main) && ::IsWindowVisible(main) && !run.HasEnded();
        }
    }
    return watch;
}

// A long repack (a large asset file): the window answers its messages
// throughout, both buttons are disabled, closing it is refused, and the bar
// moves with the repacker's progress texts. Then the installation ends as always.
void LongRepack(const ScenarioSetup& setup, Report& report) {
    FolderSnapshot before = TakeSnapshot(setup.game);
    QimbalRun run;
    HWND main = run.StartWithWindow(setup.qimbal, setup.game, kTitle);
    if (!report.Check(main != nullptr, L"no window titled with the window title")) return;
    ClickButton(main, kInstallButton);
    RepackWatch watch = WatchRepack(run, main);
    report.Note(L"looked " + std::to_wstring(watch.samples) + L" times during the repack; the bar went from " +
                std::to_wstring(watch.firstRepackPosition) + L" to " + std::to_wstring(watch.lastRepackPosition) +
                L" through " + std::to_wstring(watch.positions) + L" positions; the slowest answer took " +
                std::to_wstring(watch.slowestAnswerMs) + L" ms");
    report.Check(watch.samples >= 3, L"the repack was too short to watch, or the bar never entered its part");
    report.Check(watch.unanswered == 0, std::to_wstring(watch.unanswered) + L" messages unanswered during the repack");
    report.Check(watch.buttonsEnabled == 0, L"a button was enabled during the repack");
    report.Check(watch.positions >= 2, L"the bar did not move during the repack");
    report.Check(watch.closeRefused, L"the window closed during the repack");
    AnswerUntilInstalled(run, setup, report, before);
}

// One way of putting another program in the repacker's place; true when it worked.
bool WriteOver(const std::wstring& target, const std::wstring& other, const std::wstring&) {
    Bytes bytes;
    if (!ReadWholeFile(other, bytes)) return false;
    HANDLE writer = ::CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
    if (writer == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    bool done = ::WriteFile(writer, bytes.data(), DWORD(bytes.size()), &written, nullptr) && ::SetEndOfFile(writer);
    ::CloseHandle(writer);
    return done;
}
bool RenameOver(const std::wstring& target, const std::wstring& other, const std::wstring& copy) {
    return ::CopyFileW(other.c_str(), copy.c_str(), FALSE) &&
           ::MoveFileExW(copy.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING);
}
bool DeleteAndCopy(const std::wstring& target, const std::wstring& other, const std::wstring&) {
    return ::DeleteFileW(target.c_str()) && ::CopyFileW(other.c_str(), target.c_str(), FALSE);
}

// Tries to put another program where the installer extracted the repacker,
// in every way Windows offers, from the moment the file appears until the
// repacker has started (its rebuild of the asset file appears): write over
// it, rename another file over it, delete it and copy another in its place.
// The backup appears only at the end of a first pack: watched until then, a
// replacement made once the repacker had ended and its file was free (seen
// once in a fresh-clone run) would be taken for one made before it started.
// Every attempt must be refused while the installer holds the file, and the
// real repacker runs: the asset file comes out patched. One that gets in
// before the file is held must make the installation fail, the game as it
// was; the attempts end with it, so that none races the rollback (a rename
// made after the rollback's delete would leave this test's program behind). The
// installer tells that replacement either by its bytes (the installation
// fails and the program ends) or, when the other program still had the file
// open as the installer took hold of it, as a file in use (the window stays
// open for another try, and closes when asked).
void SwappedRepacker(const ScenarioSetup& setup, Report& report) {
    Bytes payload;
    if (!ReadTestPayload(setup, report, payload)) return;
    std::wstring variant = setup.work + L"\\Qimbal-swap.exe", error;
    if (!report.Check(WriteVariant(setup.qimbal, variant, payload, error), error)) return;
    // The other program would end at once with success, having packed nothing.
    std::wstring other = DriverFolder() + L"\\sleeper.exe", copy = setup.work + L"\\other.exe";
    std::wstring repacker = Game(setup, kRepacker), backup = Game(setup, kBackup), rebuild = Game(setup, kRebuild);
    struct Way {
        const wchar_t* name;
        bool (*attempt)(const std::wstring&, const std::wstring&, const std::wstring&);
        int worked;
    } ways[] = {{L"write over", WriteOver, 0}, {L"rename over", RenameOver, 0}, {L"delete and copy", DeleteAndCopy, 0}};
    FolderSnapshot before = TakeSnapshot(setup.game);

    QimbalRun run;
    HWND main = run.StartWithWindow(variant, setup.game, kTitle);
    if (!report.Check(main != nullptr, L"no window titled with the window title")) return;
    ClickButton(main, kInstallButton);
    int rounds = 0;
    bool replaced = false;
    while (!replaced && !Exists(rebuild) && !Exists(backup) && !run.HasEnded() && !run.FindBox()) {
        if (!Exists(repacker)) {
            ::Sleep(1);
            continue;
        }
        ++rounds;
        for (Way& way : ways)
            if (!replaced && way.attempt(repacker, other, copy)) {
                ++way.worked;
                replaced = true;
            }
    }
    std::wstring tally;
    for (const Way& way : ways) tally += L"; " + std::wstring(way.name) + L": " + std::to_wstring(way.worked);
    report.Note(L"tried to replace the extracted repacker in " + std::to_wstring(rounds) + L" rounds" + tally);
    report.Check(rounds > 0, L"never saw the extracted repacker");
    ::DeleteFileW(copy.c_str());
    if (!replaced) return AnswerUntilInstalled(run, setup, report, before);
    // The installer hands the written file from its writing handle to the one
    // that holds it; a write that slips in at that moment must be refused:
    // the installation fails, nothing runs, and the game is as it was.
    report.Note(L"a replacement went through before the file was held; the installer must refuse it");
    std::vector<MessageBoxSeen> seen;
    bool stayedOpen = run.AnswerBoxesUntilIdle(seen);
    for (const MessageBoxSeen& box : seen) report.Note(L"message box \"" + box.caption + L"\": " + Visible(box.text));
    report.Check(!seen.empty() && Matches(seen.back(), kFailed), L"the installation did not fail");
    if (stayedOpen) {
        report.Note(L"the window stayed open for another try");
        CheckSays(report, seen, seen.size() - 1, {kRepacker, L"正在使用"});
        ClickButton(run.MainWindow(), kExitButton);
        std::vector<MessageBoxSeen> after;
        report.Check(run.AnswerBoxesUntilExit(after) && after.empty(), L"the program did not end without a box");
    } else {
        report.Check(run.HasEnded(), L"the program neither ended nor stayed open for another try");
    }
    CheckUnchanged(report, before, TakeSnapshot(setup.game));
}

// The repack fails (a damaged asset file), and the patch's font bundle,
// already in place, is held open by another program (the game) when the
// installation puts the original back: the put-back fails, and says so with
// the file's name before the failure message; the original stays aside.
void PutBackRefused(const ScenarioSetup& setup, Report& report) {
    std::wstring fonts = Game(setup, L"External\\Fonts.assetbundle");
    Bytes patched, now;
    if (!report.Check(ReadWholeFile(Expect(setup, L"Fonts.assetbundle.patched"), patched), L"cannot read the patch's fonts"))
        return;
    QimbalRun run;
    HWND main = run.StartWithWindow(setup.qimbal, setup.game, kTitle);
    if (!report.Check(main != nullptr, L"no window titled with the window title")) return;
    ClickButton(main, kInstallButton);
    HANDLE held = INVALID_HANDLE_VALUE;
    while (held == INVALID_HANDLE_VALUE && !run.HasEnded() && !run.FindBox()) {
        if (ReadWholeFile(fonts, now) && now == patched)
            held = ::CreateFileW(fonts.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        ::Sleep(5);
    }
    std::vector<MessageBoxSeen> seen;
    bool ended = run.AnswerBoxesUntilExit(seen);
    if (held != INVALID_HANDLE_VALUE) ::CloseHandle(held);
    if (!report.Check(held != INVALID_HANDLE_VALUE, L"never held the patch's font bundle") ||
        !report.Check(ended, L"the program did not end"))
        return;
    CheckBoxes(report, seen, {kFontsNotPutBack, kFailed});
    CheckSameBytes(report, fonts, Expect(setup, L"Fonts.assetbundle.patched"));
    CheckSameBytes(report, fonts + L".qimbal-kept", Expect(setup, L"Fonts.assetbundle.original"));
    CheckAssetsUntouched(setup, report);
}

ULONGLONG FileSize(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return 0;
    return ULONGLONG(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
}

// The installer is ended (the task manager, a power cut) while it writes a
// large font bundle: the game's own stays in place. The next installation,
// failing on a damaged entry after the font bundle, puts the game's own back;
// the one after, succeeding, puts the patch's in place. Neither takes the
// part written for an original, and nothing of the ended run is left.
void KilledWhileWriting(const ScenarioSetup& setup, Report& report) {
    Bytes payload, damaged;
    if (!ReadTestPayload(setup, report, payload)) return;
    damaged = payload;
    std::wstring variant = setup.work + L"\\Qimbal-large.exe", failing = setup.work + L"\\Qimbal-large-bad.exe", error;
    if (!report.Check(WriteVariant(setup.qimbal, variant, payload, error), error) ||
        !report.Check(CorruptEntryChecksum(damaged, kTextsEntryIndex, error), error) ||
        !report.Check(WriteVariant(setup.qimbal, failing, damaged, error), error))
        return;
    std::wstring fonts = Game(setup, L"External\\Fonts.assetbundle"), writing = fonts + L".qimbal-new";
    const ULONGLONG whole = FileSize(Expect(setup, L"Fonts.assetbundle.patched"));
    FolderSnapshot before = TakeSnapshot(setup.game);

    report.SetContext(L"ended while writing");
    QimbalRun run;
    HWND main = run.StartWithWindow(variant, setup.game, kTitle);
    if (!report.Check(main != nullptr, L"no window titled with the window title")) return;
    ClickButton(main, kInstallButton);
    ULONGLONG written = 0;
    while (!run.HasEnded() && (written == 0 || written >= whole)) {
        written = FileSize(writing);
        if (written > 0 && written < whole) break;
        ::Sleep(2);
    }
    report.Check(written > 0 && written < whole && run.Kill(), L"could not end the installer while it wrote");
    report.Note(L"ended with " + std::to_wstring(written) + L" of " + std::to_wstring(whole) + L" bytes written");
    CheckSameBytes(report, fonts, Expect(setup, L"Fonts.assetbundle.original"));
    CheckMissing(report, Game(setup, kLock));

    report.SetContext(L"then a failed installation");
    std::vector<MessageBoxSeen> seen;
    if (Operate(setup, failing, Action::InstallButton, report, seen)) {
        CheckBoxes(report, seen, {kCannotExtract, kFailedAlone});
        CheckSays(report, seen, 0, {L"重新下载"});
        CheckSameBytes(report, fonts, Expect(setup, L"Fonts.assetbundle.original"));
        CheckUnchanged(report, before, TakeSnapshot(setup.game));
    }
    report.SetContext(L"then a successful installation");
    seen.clear();
    if (!Operate(setup, variant, Action::InstallButton, report, seen)) return;
    CheckBoxes(report, seen, {kInstalled});
    CheckInstalled(setup, report);
    CheckSamePaths(report, before, TakeSnapshot(setup.game), {kBackup, kRecord});
    CheckMissing(report, writing);
    CheckMissing(report, Game(setup, kFontsAside));
}

// The player ends an installer while its repacker runs. The repacker holds
// the game folder's lock on its own from then on: another installer refuses
// at its start, says why and what to do, and changes nothing. Once the
// repacker has ended, the lock is gone, and the next installation succeeds
// over what the ended one left.
void OrphanedRepacker(const ScenarioSetup& setup, Report& report) {
    std::wstring variant;
    if (!WriteTestVariant(setup, report, L"Qimbal-orphan.exe", variant)) return;
    HANDLE running = ::CreateEventW(nullptr, TRUE, FALSE, kRepackerRunning);
    HANDLE release = ::CreateEventW(nullptr, TRUE, FALSE, kReleaseHeldRepacker);
    ::ResetEvent(running);
    ::ResetEvent(release);
    QimbalRun first;
    HWND main = first.StartWithWindow(variant, setup.game, kTitle);
    bool repacking = false;
    if (report.Check(main != nullptr, L"the first installer shows no window")) {
        ClickButton(main, kInstallButton);
        repacking = ::WaitForSingleObject(running, g_patienceMs) == WAIT_OBJECT_0;
        report.Check(repacking, L"the first installation's repacker did not start");
    }
    if (repacking && report.Check(first.Kill(), L"the first installer could not be ended")) {
        report.Check(Exists(Game(setup, kLock)), L"no lock while the ended installer's repacker runs");
        FolderSnapshot during = TakeSnapshot(setup.game);
        QimbalRun refused;
        std::vector<MessageBoxSeen> seen;
        report.Check(refused.Start(setup.qimbal, setup.game), L"cannot start the second installer");
        report.Check(refused.AnswerBoxesUntilExit(seen), L"the second installer did not end");
        CheckBoxes(report, seen, {kAlreadyRunning});
        CheckSays(report, seen, 0, {L"Ostrak.exe", L"Qimbal.lock"});
        report.Check(FindProcessWindow(refused.ProcessId(), kTitle) == nullptr, L"the second installer showed a window");
        CheckUnchanged(report, during, TakeSnapshot(setup.game), {kLock});
    }
    ::SetEvent(release);
    DWORD waited = 0;
    while (Exists(Game(setup, kLock)) && waited < g_patienceMs) {
        ::Sleep(100);
        waited += 100;
    }
    report.Check(!Exists(Game(setup, kLock)), L"the lock stayed after the repacker ended");
    ::CloseHandle(running);
    ::CloseHandle(release);

    report.SetContext(L"after the repacker ended");
    std::vector<MessageBoxSeen> seen;
    if (!Operate(setup, setup.qimbal, Action::InstallButton, report, seen)) return;
    CheckBoxes(report, seen, {kInstalled});
    // The ended run's replacement folder is no file of this one: it is set aside and back.
    CheckInstalled(setup, report, true);
    CheckMissing(report, Game(setup, kFontsAside));
    CheckMissing(report, Game(setup, kLock));
}
}  // namespace

const wchar_t* ScenarioNames() {
    return L"install, install-enter, ok-command, outside, exit, escape, second-instance, foreign-window, "
           L"archive-not-zip, checksum-mismatch, failed-entry, file-in-use, failed-repack, "
           L"repacker-cannot-start (--payload), held-repacker (--payload), translator-folder, disk-full, "
           L"failed-reinstall, reinstall-disk-full, stale-aside, two-installers (--payload),"
           L" climbing-entry (--payload), long-repack, swapped-repacker (--payload), put-back-refused, assets-in-use,"
           L" killed-while-writing (--payload), orphaned-repacker (--payload),"
           L" kept-name (--payload), marker-held, folder-not-writable, long-path, path-too-long,"
           L" own-game-install, own-game-failed, own-game-second-instance, own-game-bundle-disk-full,"
           L" later-game-install, later-game-failed, later-game-second-instance";
}

bool RunScenario(const std::wstring& name, const ScenarioSetup& setup, Report& report) {
    if (name == L"install") Install(setup, report, Action::InstallButton);
    else if (name == L"install-enter") Install(setup, report, Action::EnterKey);
    else if (name == L"ok-command") Install(setup, report, Action::OkCommand);
    else if (name == L"outside") LeaveUntouched(setup, report, Action::InstallButton, {kNotGameFolder, kFailedAlone});
    else if (name == L"exit") LeaveUntouched(setup, report, Action::ExitButton, {});
    else if (name == L"escape") LeaveUntouched(setup, report, Action::EscapeKey, {});
    else if (name == L"second-instance") SecondInstance(setup, report);
    else if (name == L"foreign-window") ForeignWindow(setup, report);
    else if (name == L"archive-not-zip") ArchiveNotAZip(setup, report);
    else if (name == L"checksum-mismatch") ChecksumMismatch(setup, report);
    else if (name == L"file-in-use") FileInUse(setup, report);
    else if (name == L"failed-repack") FailedRepack(setup, report);
    else if (name == L"failed-entry") FailedEntry(setup, report);
    else if (name == L"repacker-cannot-start") RepackerCannotStart(setup, report);
    else if (name == L"held-repacker") HeldRepacker(setup, report);
    else if (name == L"translator-folder") TranslatorFolder(setup, report);
    else if (name == L"disk-full") DiskFull(setup, report);
    // Over an earlier installation whose backup the test script damaged.
    else if (name == L"failed-reinstall") LeaveUntouched(setup, report, Action::InstallButton, {kFailed});
    else if (name == L"reinstall-disk-full") ReinstallDiskFull(setup, report);
    else if (name == L"stale-aside") StaleAside(setup, report);
    else if (name == L"two-installers") TwoInstallers(setup, report);
    else if (name == L"climbing-entry") ClimbingEntry(setup, report);
    else if (name == L"long-repack") LongRepack(setup, report);
    else if (name == L"swapped-repacker") SwappedRepacker(setup, report);
    else if (name == L"put-back-refused") PutBackRefused(setup, report);
    else if (name == L"assets-in-use") AssetsInUse(setup, report);
    else if (name == L"killed-while-writing") KilledWhileWriting(setup, report);
    else if (name == L"orphaned-repacker") OrphanedRepacker(setup, report);
    else if (name == L"kept-name") KeptNamePayload(setup, report);
    else if (name == L"marker-held") MarkerHeld(setup, report);
    else if (name == L"folder-not-writable") FolderNotWritable(setup, report);
    else if (name == L"long-path") LongPath(setup, report);
    else if (name == L"path-too-long") PathTooLong(setup, report);
    else if (!RunOwnGameScenario(name, setup, report)) return false;
    return true;
}
