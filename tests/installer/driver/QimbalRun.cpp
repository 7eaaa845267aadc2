/*
 * Runs the installer as a child process, finds its windows from outside and answers its message
 * boxes with posted clicks. Start fills m_process, which the searches and waits rely on, and End
 * closes its handles, at the latest on destruction. StartWithWindow also sets m_main, which
 * FindMessageBox leaves out of its search and IsIdle tests. Waiting for windows is done by
 * polling, with g_patienceMs as the limit.
 */
#include "QimbalRun.h"

// Five minutes, unless wmain replaces it with the value of --patience.
DWORD g_patienceMs = 300000;

namespace {
const DWORD kPollMs = 100;
const DWORD kSettleMs = 2000;  // idle this long after the last box: the command has returned
const int kMessageBoxTextId = 0xFFFF;

// Carries the question to MatchWindow and the answer back; found stays null without a match.
struct WindowSearch {
    DWORD processId;
    const std::wstring* caption;  // null: any message box
    HWND exclude;
    HWND found;
};

BOOL CALLBACK MatchWindow(HWND window, LPARAM param) {
    WindowSearch& search = *reinterpret_cast<WindowSearch*>(param);
    DWORD owner = 0;
    ::GetWindowThreadProcessId(window, &owner);
    // TRUE moves on to the next window; FALSE, below, stops at the first match.
    if (owner != search.processId || window == search.exclude || !::IsWindowVisible(window)) return TRUE;
    // #32770 is the system's dialog class, so a main window that is a dialog would match as well
    // if exclude did not rule it out.
    bool match = search.caption ? WindowText(window) == *search.caption : WindowClass(window) == L"#32770";
    if (!match) return TRUE;
    search.found = window;
    return FALSE;
}

BOOL CALLBACK LongestStatic(HWND child, LPARAM param) {
    std::wstring& text = *reinterpret_cast<std::wstring*>(param);
    if (_wcsicmp(WindowClass(child).c_str(), L"Static") == 0) {
        std::wstring candidate = WindowText(child);
        if (candidate.size() > text.size()) text = candidate;
    }
    return TRUE;
}

// The text control of a message box has a fixed id; search the statics if not.
std::wstring MessageBoxText(HWND box) {
    HWND text = ::GetDlgItem(box, kMessageBoxTextId);
    if (text) return WindowText(text);
    std::wstring longest;
    ::EnumChildWindows(box, LongestStatic, reinterpret_cast<LPARAM>(&longest));
    return longest;
}

// Checks before the first sleep and once more when time is up, so a change in the last interval
// still counts. Only the sleeps are added up: 300000 ms at 100 ms a poll allows 3000 of them,
// however long the checks take.
bool WaitUntil(const std::function<bool()>& done) {
    for (DWORD waited = 0; waited < g_patienceMs; waited += kPollMs) {
        if (done()) return true;
        ::Sleep(kPollMs);
    }
    return done();
}
}  // namespace

std::wstring DriverFolder() {
    wchar_t path[MAX_PATH] = {};
    DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, length);
    // Cuts before the last backslash: C:\\t\\driver.exe gives C:\\t.
    return folder.substr(0, folder.rfind(L'\\'));
}

std::wstring WindowText(HWND window) {
    wchar_t text[1024] = {};
    ::GetWindowTextW(window, text, 1024);
    return text;
}

std::wstring WindowClass(HWND window) {
    wchar_t name[256] = {};
    ::GetClassNameW(window, name, 256);
    return name;
}

HWND FindProcessWindow(DWORD processId, const std::wstring& caption) {
    WindowSearch search{processId, &caption, nullptr, nullptr};
    ::EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Posted, not sent: a handler that opens a message box does not return until it is answered, and a
// waiting driver could not answer it.
void ClickButton(HWND dialog, int id) {
    ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
}

QimbalRun::~QimbalRun() { End(); }

// Leaves the handles open, unlike End, so HasEnded and ExitCode still work afterwards.
bool QimbalRun::Kill() {
    if (!m_process.hProcess) return false;
    ::TerminateProcess(m_process.hProcess, 99);
    return ::WaitForSingleObject(m_process.hProcess, g_patienceMs) == WAIT_OBJECT_0;
}

void QimbalRun::End() {
    if (!m_process.hProcess) return;
    if (!HasEnded()) {
        ::TerminateProcess(m_process.hProcess, 99);
        ::WaitForSingleObject(m_process.hProcess, g_patienceMs);
    }
    ::CloseHandle(m_process.hProcess);
    ::CloseHandle(m_process.hThread);
    // Cleared handles make a second End, such as the destructor's, return at once.
    m_process = PROCESS_INFORMATION{};
}

bool QimbalRun::Start(const std::wstring& exe, const std::wstring& folder) {
    // CreateProcessW may write to the command line, so it gets a buffer of its own. The quotes
    // keep a path with spaces together.
    std::wstring commandLine = L"\"" + exe + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    return ::CreateProcessW(exe.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                            &startup, &m_process) != FALSE;
}

HWND QimbalRun::WaitForMainWindow(const std::wstring& title) const {
    HWND found = nullptr;
    WaitUntil([&] {
        found = FindProcessWindow(m_process.dwProcessId, title);
        // A program that ends early stops the wait instead of using up the patience.
        return found != nullptr || HasEnded();
    });
    const_cast<QimbalRun*>(this)->m_main = found;
    return found;
}

HWND QimbalRun::StartWithWindow(const std::wstring& exe, const std::wstring& folder, const std::wstring& title) {
    // A second attempt is made only when the first shows no window; End first removes what that
    // one left running.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        End();
        m_retried = attempt > 1;
        if (Start(exe, folder) && WaitForMainWindow(title)) return m_main;
    }
    return nullptr;
}

HWND QimbalRun::FindMessageBox() const {
    WindowSearch search{m_process.dwProcessId, nullptr, m_main, nullptr};
    ::EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

bool QimbalRun::Answer(HWND box, std::vector<MessageBoxSeen>& seen,
                       const std::function<void(const MessageBoxSeen&)>& onBox) {
    // Give the box a moment to finish laying out its text.
    ::Sleep(300);
    // The texts must be read before the click, which closes the box.
    MessageBoxSeen entry{WindowText(box), MessageBoxText(box)};
    seen.push_back(entry);
    if (onBox) onBox(entry);
    ClickButton(box, IDOK);
    // Waits for the box to go, or the next search would find and record it again.
    return WaitUntil([&] { return !::IsWindow(box) || !::IsWindowVisible(box); });
}

bool QimbalRun::AnswerBoxesUntilExit(std::vector<MessageBoxSeen>& seen,
                                     const std::function<void(const MessageBoxSeen&)>& onBox) {
    for (;;) {
        HWND box = nullptr;
        if (!WaitUntil([&] {
                box = FindMessageBox();
                return box != nullptr || HasEnded();
            }))
            return false;
        if (!box) return true;  // ended
        if (!Answer(box, seen, onBox)) return false;
    }
}

// A busy window's thread takes no messages; one that shows a message box has
// the window disabled.
bool QimbalRun::IsIdle() const {
    DWORD_PTR result = 0;
    // WM_NULL has no effect, so a reply within 500 ms shows only that the window's thread handles
    // messages.
    return ::IsWindowEnabled(m_main) &&
           ::SendMessageTimeoutW(m_main, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 500, &result) != 0;
}

bool QimbalRun::AnswerBoxesUntilIdle(std::vector<MessageBoxSeen>& seen) {
    const size_t seenBefore = seen.size();
    DWORD idleSince = 0;
    bool idle = false;
    for (DWORD waited = 0; waited < g_patienceMs && !HasEnded(); waited += kPollMs) {
        if (HWND box = FindMessageBox()) {
            if (!Answer(box, seen, nullptr)) return false;
            idle = false;
            continue;
        }
        // Idle counts only after a new box, because the window also looks idle before the posted
        // command has begun.
        if (seen.size() > seenBefore && IsIdle()) {
            if (!idle) idleSince = ::GetTickCount();
            idle = true;
            // The idle time must be unbroken: a box or a busy moment restarts it. Idle from tick
            // 1000, this returns at the first poll from 3000 on.
            if (::GetTickCount() - idleSince >= kSettleMs) return true;
        } else {
            idle = false;
        }
        ::Sleep(kPollMs);
    }
    return false;
}

bool QimbalRun::HasEnded() const { return ::WaitForSingleObject(m_process.hProcess, 0) == WAIT_OBJECT_0; }

// Final only once HasEnded is true; until then Windows gives STILL_ACTIVE, 259.
DWORD QimbalRun::ExitCode() const {
    DWORD code = 0;
    ::GetExitCodeProcess(m_process.hProcess, &code);
    return code;
}
