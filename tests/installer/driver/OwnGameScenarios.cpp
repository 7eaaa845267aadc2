// The expected folder (ScenarioSetup::expect) is the game folder as a correct
// installation leaves it, made natively with ostrak -in from the same patch:
// every file there must be in the game folder with the same bytes, and its
// backups name the asset files the patch rebuilds. Any game whose patch.ini
// gives the walkthrough's title, caption, credits and web page is installed
// by these scenarios: the example game, and the scene bundle's.
#include "OwnGameScenarios.h"

#include "FolderChecks.h"
#include "PayloadVariant.h"
#include "QimbalRun.h"

#include <algorithm>

namespace {
// A game of the translators' guide's walkthroughs, as its patch.ini gives it:
// the scenarios' names begin with its prefix.
struct OwnGame {
    const wchar_t* prefix;
    const wchar_t* title;
    const wchar_t* completion;
    std::vector<const wchar_t*> assetFiles;
    const wchar_t* dataFolder;
};

const OwnGame kGames[] = {
    {L"own-game-", L"《Ludum Thirty》V1.0汉化补丁",
     L"\r\n《Ludum Thirty》汉化成功!\r\n\r\n翻译: 某某\r\n校对: 某某\r\n\r\n某某汉化组出品  https://example.org/ld30-patch",
     {L"Ld30_Data\\mainData", L"Ld30_Data\\sharedassets0.assets", L"Ld30_Data\\level1",
      L"Ld30_Data\\Fonts\\dialogue.assetbundle"},
     L"Ld30_Data"},
    // "A patch for a game of a later engine": files of format 22.
    {L"later-game-", L"《Nightfall》V1.0汉化补丁", L"\r\n《Nightfall》汉化成功!\r\n\r\n翻译: 某某\r\n\r\n某某汉化组出品  "
     L"https://example.org/nightfall-patch",
     {L"Nightfall_Data\\level0", L"Nightfall_Data\\resources.assets"}, L"Nightfall_Data"},
};
const wchar_t kCaption[] = L"某某汉化组出品";
const wchar_t kErrorCaption[] = L"错误";
const wchar_t kFailed[] = L"汉化安装失败\r\n";
const wchar_t kAlreadyRunning[] = L"汉化程序已运行!";
const wchar_t kBackupSuffix[] = L"_bak";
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
bool Install(const OwnGame& game, const ScenarioSetup& setup, Report& report, std::vector<MessageBoxSeen>& seen) {
    QimbalRun run;
    HWND main = run.StartWithWindow(setup.qimbal, setup.game, game.title);
    if (!report.Check(main != nullptr, L"no window titled with the patch's own title")) return false;
    report.Check(setup.shots.Take(std::wstring(game.prefix) + L"window"), L"no screenshot of the window");
    ClickButton(main, kInstallButton);
    bool ended = run.AnswerBoxesUntilExit(seen);
    report.Check(ended, L"the program did not end");
    return ended;
}

// The game folder as the installation leaves it, next to what it was before.
void CheckInstalled(const ScenarioSetup& setup, Report& report, const FolderSnapshot& before) {
    for (const auto& expected : TakeSnapshot(setup.expect))
        if (!(expected.second.attributes & FILE_ATTRIBUTE_DIRECTORY))
            CheckSameFile(report, setup.game + L"\\" + expected.first, setup.expect + L"\\" + expected.first);
    std::vector<std::wstring> backups;
    for (const auto& expected : TakeSnapshot(setup.expect)) {
        const std::wstring& name = expected.first;
        const size_t suffix = name.size() - std::min(name.size(), std::wstring(kBackupSuffix).size());
        if (name.compare(suffix, std::wstring::npos, kBackupSuffix) != 0) continue;
        const std::wstring file = name.substr(0, suffix);
        // The backup, and the repacker's record of what it wrote.
        for (const wchar_t* kept : {L"_bak", L"_packed"}) {
            backups.push_back(file + kept);
            CheckHasAttributes(report, setup.game + L"\\" + backups.back(), FILE_ATTRIBUTE_HIDDEN);
        }
        CheckMissing(report, setup.game + L"\\" + file + L"_unpak");
        CheckMissing(report, setup.game + L"\\" + file.substr(0, file.rfind(L'\\') + 1) + L"Ostrak.exe");
    }
    report.Check(!backups.empty(), L"the expected folder names no rebuilt file");
    CheckMissing(report, setup.game + L"\\patch.ini");
    // Nothing left behind: no kept original, no work file; only the backups and records are new.
    CheckSamePaths(report, before, TakeSnapshot(setup.game), backups);
}

void Installed(const OwnGame& game, const ScenarioSetup& setup, Report& report) {
    FolderSnapshot before = TakeSnapshot(setup.game);
    std::vector<MessageBoxSeen> seen;
    if (!Install(game, setup, report, seen)) return;
    CheckBoxes(report, seen, kCaption, game.completion);
    CheckInstalled(setup, report, before);
}

bool Says(const MessageBoxSeen& box, const wchar_t* words) { return box.text.find(words) != std::wstring::npos; }

// Over an earlier installation, a disk with room for the extraction and the
// rebuilds of the serialized files but not for the bundle's, which takes its
// decoded body and scratch files besides the rebuild: the repacker gives the
// full disk as its cause, and the box says that the disk is full (not that
// the game is damaged), the window stays open, every game file is as it was,
// and with room again another click installs. The room that leaves the
// bundle alone short is found by trying, a page more each time, from the
// bytes the patch takes unpacked; a failed try changes nothing on the disk.
void BundleDiskFull(const OwnGame& game, const ScenarioSetup& setup, Report& report) {
    Bytes payload = ReadPayload(setup.qimbal);
    if (!report.Check(!payload.empty(), L"cannot read the payload of " + setup.qimbal)) return;
    const ULONGLONG page = 4096, unpacked = UncompressedTotal(payload), tries = CountEntries(payload) + 32;
    const std::wstring ballast = setup.game + L"\\..\\ballast.bin";
    FolderSnapshot before = TakeSnapshot(setup.game);
    QimbalRun run;
    HWND main = run.StartWithWindow(setup.qimbal, setup.game, game.title);
    if (!report.Check(main != nullptr, L"no window titled with the patch's own title")) return;
    bool bundleAlone = false;
    for (ULONGLONG pages = 0; pages < tries && !bundleAlone; ++pages) {
        if (!FillDisk(setup.game, ballast, unpacked + pages * page, report)) return;
        ClickButton(main, kInstallButton);
        std::vector<MessageBoxSeen> seen;
        bool idle = run.AnswerBoxesUntilIdle(seen);
        ::DeleteFileW(ballast.c_str());
        if (!report.Check(idle, L"installed (or ended) before the bundle's rebuild alone ran short of room")) return;
        if (seen.size() != 1 || !Says(seen[0], L"dialogue.assetbundle") || Says(seen[0], L"mainData") ||
            Says(seen[0], L"sharedassets0") || Says(seen[0], L"level1"))
            continue;
        bundleAlone = true;
        report.SetContext(L"room for all but the bundle's rebuild, " + std::to_wstring(pages) + L" pages over the patch");
        report.Note(L"message box \"" + seen[0].caption + L"\": " + seen[0].text);
        report.Check(seen[0].caption == kErrorCaption && Says(seen[0], kFailed), L"not the failure box");
        report.Check(Says(seen[0], L"磁盘空间不足") && Says(seen[0], L"腾出空间"), L"the box does not say the disk is full");
        report.Check(!Says(seen[0], L"验证游戏文件"), L"the box takes the full disk for a damaged game");
        CheckUnchanged(report, before, TakeSnapshot(setup.game));
    }
    if (!report.Check(bundleAlone, L"no try left the bundle's rebuild alone short of room")) return;
    report.SetContext(L"room again");
    ClickButton(main, kInstallButton);
    std::vector<MessageBoxSeen> seen;
    report.Check(run.AnswerBoxesUntilExit(seen), L"the program did not end");
    CheckBoxes(report, seen, kCaption, game.completion);
    CheckInstalled(setup, report, before);
}

void Failed(const OwnGame& game, const ScenarioSetup& setup, Report& report) {
    FolderSnapshot before = TakeSnapshot(setup.game);
    std::vector<MessageBoxSeen> seen;
    if (!Install(game, setup, report, seen)) return;
    CheckBoxes(report, seen, kErrorCaption, kFailed, true);
    // Below the first line, the file that failed, and the repacker's own words for why.
    if (!seen.empty()) report.Check(seen[0].text.find(L"Ostrak.exe 的报告:") != std::wstring::npos, L"no reason of the repacker's");
    CheckUnchanged(report, before, TakeSnapshot(setup.game));
}

// A second start finds the first one's window by the patch's own title.
void SecondInstance(const OwnGame& game, const ScenarioSetup& setup, Report& report) {
    FolderSnapshot before = TakeSnapshot(setup.game);
    QimbalRun first;
    HWND main = first.StartWithWindow(setup.qimbal, setup.game, game.title);
    if (!report.Check(main != nullptr, L"the first instance shows no window")) return;
    QimbalRun second;
    std::vector<MessageBoxSeen> seen;
    report.Check(second.Start(setup.qimbal, setup.game), L"cannot start the second installer");
    report.Check(second.AnswerBoxesUntilExit(seen), L"the second installer did not end");
    CheckBoxes(report, seen, kErrorCaption, kAlreadyRunning, true);
    report.Check(FindProcessWindow(second.ProcessId(), game.title) == nullptr, L"the second installer showed a window");
    ClickButton(main, kExitButton);
    std::vector<MessageBoxSeen> seenByFirst;
    report.Check(first.AnswerBoxesUntilExit(seenByFirst), L"the first instance did not end");
    CheckUnchanged(report, before, TakeSnapshot(setup.game));
}
}  // namespace


bool RunOwnGameScenario(const std::wstring& name, const ScenarioSetup& setup, Report& report) {
    for (const OwnGame& game : kGames) {
        const std::wstring prefix = game.prefix;
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        const std::wstring scenario = name.substr(prefix.size());
        if (scenario == L"install") Installed(game, setup, report);
        else if (scenario == L"failed") Failed(game, setup, report);
        else if (scenario == L"second-instance") SecondInstance(game, setup, report);
        else if (scenario == L"bundle-disk-full") BundleDiskFull(game, setup, report);
        else return false;
        return true;
    }
    return false;
}
