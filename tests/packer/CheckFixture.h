#pragma once
// A small asset file with an object of every rule, its type trees for the
// font and a script class, and a patch folder of files that all apply.
#include "Bytes.h"
#include "CheckFinding.h"
#include "TempFolder.h"

#include <string>
#include <utility>
#include <vector>

typedef std::vector<std::pair<std::string, Bytes>> PatchFiles;

// The asset file; inserted objects of type 1 stand before the others, as a
// game update might add them.
Bytes CheckFixtureFile(uint32_t inserted = 0);
// Files that each apply to the file with that many inserted objects.
PatchFiles CleanPatch(uint32_t inserted = 0);
// The index of the fixture's object that first stands at index i.
std::string At(uint32_t i, const std::string& rest, uint32_t inserted = 0);

Bytes Text(const std::string& text);
Bytes DdsOf(int32_t textureFormat, uint32_t width, uint32_t height, uint32_t levels, size_t pixelBytes);

// An asset file and its replacement folder in a fresh folder.
class CheckScene {
public:
    explicit CheckScene(const Bytes& asset = CheckFixtureFile());
    void Write(const PatchFiles& files) const;
    void Remove(const std::string& name) const;
    CheckResult Check() const;
    const std::string& Asset() const { return m_asset; }
    const std::string& Folder() const { return m_folder; }
    // Every file under the scene's folder with its bytes, in name order.
    std::vector<std::pair<std::string, Bytes>> Snapshot() const;

private:
    TempFolder m_temp;
    std::string m_asset;
    std::string m_folder;  // ends with a separator
};

// The finding of the file, or null.
const CheckFinding* FindingOf(const CheckResult& result, const std::string& file);
