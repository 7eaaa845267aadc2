#pragma once
// One run of Qimbal.exe as a player would see it: its main window, its
// message boxes (read and answered with OK), and its end.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

struct MessageBoxSeen {
    std::wstring caption;
    std::wstring text;
};

// Seconds to wait for anything the program should do; generous because the
// program may run under an emulator.
extern DWORD g_patienceMs;

class QimbalRun {
public:
    QimbalRun() : m_process{} {}
    ~QimbalRun();

    // Starts exe with folder as its current folder.
    bool Start(const std::wstring& exe, const std::wstring& folder);
    // The run's main window, titled title; null when it does not appear in time.
    HWND WaitForMainWindow(const std::wstring& title) const;
    // Start and WaitForMainWindow. Now and then a program under an emulated
    // Wine loader fails to create its window; nothing has been clicked then,
    // so that start is ended and made once more (Retried says so). Null when
    // the window appears at neither start.
    HWND StartWithWindow(const std::wstring& exe, const std::wstring& folder, const std::wstring& title);
    bool Retried() const { return m_retried; }
    // Reads and answers every message box until the process ends; onBox sees
    // each box before it is answered. False when the process does not end in time.
    bool AnswerBoxesUntilExit(std::vector<MessageBoxSeen>& seen,
                              const std::function<void(const MessageBoxSeen&)>& onBox = nullptr);
    // Reads and answers message boxes until, after at least one, the main
    // window is idle again: enabled, answering messages, and no box for a
    // while, as after a command that failed with a file error. False when the
    // program ends or stays busy beyond the patience.
    bool AnswerBoxesUntilIdle(std::vector<MessageBoxSeen>& seen);
    HWND MainWindow() const { return m_main; }
    // A message box of the run, or null.
    HWND FindBox() const { return FindMessageBox(); }
    bool HasEnded() const;
    // Ends the process at once, as the task manager does; true once it has ended.
    bool Kill();
    DWORD ExitCode() const;
    DWORD ProcessId() const { return m_process.dwProcessId; }
    DWORD ThreadId() const { return m_process.dwThreadId; }

private:
    QimbalRun(const QimbalRun&) = delete;
    QimbalRun& operator=(const QimbalRun&) = delete;

    HWND FindMessageBox() const;
    // Ends the process if it still runs and lets go of it.
    void End();
    // Reads one box, hands it to onBox, answers it with OK and waits until it has gone.
    bool Answer(HWND box, std::vector<MessageBoxSeen>& seen, const std::function<void(const MessageBoxSeen&)>& onBox);
    bool IsIdle() const;

    PROCESS_INFORMATION m_process;
    HWND m_main = nullptr;
    bool m_retried = false;
};

// The folder of the driver program, where the build puts the test programs.
std::wstring DriverFolder();
// A top-level window of the process with exactly that caption, or null.
HWND FindProcessWindow(DWORD processId, const std::wstring& caption);
std::wstring WindowText(HWND window);
std::wstring WindowClass(HWND window);
// Posts a click of the button with that id to the dialog.
void ClickButton(HWND dialog, int id);
