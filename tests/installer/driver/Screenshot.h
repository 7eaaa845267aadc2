#pragma once
// Screenshots are taken outside Wine by the test script: the driver asks for
// one by creating "<name>.request" in the shots folder and waits for
// "<name>.done". Without a shots folder nothing is asked.
#include <string>

class Screenshots {
public:
    explicit Screenshots(const std::wstring& folder) : m_folder(folder) {}
    // True when the shot was taken (or none was wanted).
    bool Take(const std::wstring& name) const;

private:
    std::wstring m_folder;
};
