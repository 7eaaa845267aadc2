#pragma once
// A fresh folder for a test, a fuzz run or a tool's scratch work, removed with
// all it holds (read-only files included) when the object goes.
#include <string>

class TempFolder {
public:
    // Named "<label>-<process>-<count>" under parent, by default the system's
    // temporary folder. Throws std::runtime_error when none can be made.
    explicit TempFolder(const std::string& label = "ostrak-test", const std::string& parent = std::string());
    ~TempFolder();

    const std::string& Path() const { return m_path; }
    // The path of name inside the folder.
    std::string File(const std::string& name) const;

private:
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    std::string m_path;
};
