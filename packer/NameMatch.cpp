// The files of the replacement folder that no rule used, and why: a name is
// looked up only as "<index>_<name><ending>" or "<index>_type_<type id>", so
// each part of the name can be the one that matches nothing.
#include "PatchCheck.h"

#include "ExportRecord.h"
#include "FileManagerFiles.h"
#include "FileReadAt.h"
#include "FileSystem.h"
#include "ObjectFields.h"
#include "ReplacementName.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>

// The translator's own files that ostrak-export turns into replacement
// files: the pack reads only what is made from them.
struct SourceFile {
    const char* ending;
    ObjectKind made;
    const char* how;
};

namespace {
const char kWholeObjectMark[] = "type_";

struct ParsedName {
    uint32_t index = 0;
    const ObjectClass* named = nullptr;  // by the ending; null for a whole-object name
    CStringA name;                       // between the index's "_" and the ending
    int32_t typeId = 0;                  // whole-object names
};

bool IsDecimal(const CStringA& text, bool signedAllowed) {
    int start = signedAllowed && text.GetLength() > 1 && text[0] == '-' ? 1 : 0;
    if (text.GetLength() == start || text.GetLength() - start > 10) return false;
    for (int i = start; i < text.GetLength(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    return text[start] != '0' || text.GetLength() == start + 1;  // written without leading zeros
}

bool EndsWith(const CStringA& text, const char* ending) {
    CStringA tail(ending);
    return text.GetLength() >= tail.GetLength() && text.Right(tail.GetLength()) == tail;
}

// The index and what follows it, as the pack forms names; false for a name
// that no object's could ever be, with the reason.
bool ParseFileName(const CStringA& fileName, ParsedName& parsed, CStringA& never) {
    const int underscore = fileName.Find('_');
    const CStringA index = underscore < 0 ? CStringA() : fileName.Left(underscore);
    const unsigned long long value = IsDecimal(index, false) ? std::strtoull(index, nullptr, 10) : ~0ull;
    if (value > 0xFFFFFFFFull) {
        never = "the name holds characters that never match: a replacement file's name begins with the object's "
                "index in decimal, without leading zeros, and \"_\"";
        return false;
    }
    parsed.index = static_cast<uint32_t>(value);
    const CStringA rest = fileName.Mid(underscore + 1);
    for (ObjectKind kind : {ObjectKind::Texture, ObjectKind::Shader, ObjectKind::TextAsset, ObjectKind::Font}) {
        const ObjectClass& named = ClassOfKind(kind);
        if (!EndsWith(rest, named.ending)) continue;
        parsed.named = &named;
        parsed.name = rest.Left(rest.GetLength() - CStringA(named.ending).GetLength());
        return true;
    }
    const CStringA mark(kWholeObjectMark);
    const CStringA typeId = rest.Mid(mark.GetLength());
    if (rest.Left(mark.GetLength()) == mark && IsDecimal(typeId, true)) {
        parsed.typeId = static_cast<int32_t>(std::strtol(typeId, nullptr, 10));
        return true;
    }
    never = "the name holds characters that never match: it ends neither in .dds, .code, .xml or .font nor in "
            "_type_ and a type id";
    return false;
}

// Windows, where the game runs, compares file names without case.
bool SameIgnoringCase(const CStringA& a, const CStringA& b) {
    if (a.GetLength() != b.GetLength()) return false;
    for (int i = 0; i < a.GetLength(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

CStringA Quoted(const CStringA& name) { return "\"" + name + "\""; }

const SourceFile kSourceFiles[] = {
    {".png", ObjectKind::Texture, "ostrak-export --apply-images"},
    {".ttf", ObjectKind::Font, "ostrak-export --apply-fonts"},
    {".otf", ObjectKind::Font, "ostrak-export --apply-fonts"},
    {".ttc", ObjectKind::Font, "ostrak-export --apply-fonts"},
};

const SourceFile* SourceFileOf(const CStringA& name) {
    for (const SourceFile& source : kSourceFiles)
        if (name.GetLength() > CStringA(source.ending).GetLength() &&
            name.Right(CStringA(source.ending).GetLength()) == source.ending)
            return &source;
    return nullptr;
}

// True when the file at path was last written after the one at than.
bool WrittenAfter(const CStringA& path, const CStringA& than) {
    std::error_code error;
    const auto time = std::filesystem::last_write_time(std::filesystem::path(path.GetString()), error);
    if (error) return false;
    const auto thanTime = std::filesystem::last_write_time(std::filesystem::path(than.GetString()), error);
    return !error && time > thanTime;
}
}  // namespace

void PatchCheck::CheckUnusedFiles() {
    std::vector<CStringA> names;
    if (!ListFolderFiles(m_result.folder, names)) return Fail(m_result.folder + ": it could not be listed");
    for (const CStringA& name : names) {
        if (m_used.count(name)) continue;
        // Where names are compared without case, the rule's name may differ from the listed one.
        bool used = false;
        for (auto& entry : m_used)
            if (SameIgnoringCase(entry.first, name) && std::find(names.begin(), names.end(), entry.first) == names.end())
                used = true;
        if (used || name == kTextBoxFileName || name == kExportRecordName) continue;
        CheckFinding finding;
        finding.hasFile = true;
        finding.file = name;
        // The pack passes over it as over any file it has no object for; it is no mistake of the patch.
        if (IsFileManagerFile(name.GetString())) finding.reason = kFileManagerFileNote;
        else if (const SourceFile* source = SourceFileOf(name)) ExplainSource(finding, names, *source);
        else ExplainUnused(finding, names);
        m_result.findings.push_back(finding);
    }
}

// The replacement file made from "<index>_<name>" and the source's ending:
// of a later engine's Font, which has no .font rule, its whole object; of
// format 9's its .font file, or its whole object where that alone is there
// (a rebuilt bitmap font).
// Where neither is there yet, orWhole names the whole object as what a
// bitmap font is made into.
CStringA PatchCheck::MadeFrom(const CStringA& stem, const SourceFile& source, const std::vector<CStringA>& names,
                              CStringA& orWhole) {
    const ObjectClass& made = ClassOfKind(source.made);
    ParsedName parsed;
    CStringA never;
    if (source.made == ObjectKind::Font && ParseFileName(stem + made.ending, parsed, never) &&
        parsed.index < m_objects.size()) {
        const SeenObject& seen = Seen(parsed.index);
        const CStringA whole = WholeObjectReplacementName(parsed.index, seen.typeId);
        const auto present = [&names](const CStringA& name) {
            return std::find(names.begin(), names.end(), name) != names.end();
        };
        if (seen.typeId == made.typeId && seen.objectClass->kind == ObjectKind::Other) return whole;
        if (seen.typeId == made.typeId && !present(stem + made.ending)) {
            if (present(whole)) return whole;
            orWhole = whole;
        }
    }
    return stem + made.ending;
}

// The file the translator edits is left out of the pack: the replacement
// file made from it must be there, and newer than it.
void PatchCheck::ExplainSource(CheckFinding& finding, const std::vector<CStringA>& names, const SourceFile& source) {
    const CStringA stem = finding.file.Left(finding.file.GetLength() - CStringA(source.ending).GetLength());
    CStringA orWhole;
    const CStringA made = MadeFrom(stem, source, names, orWhole);
    if (std::find(names.begin(), names.end(), made) == names.end())
        return finding.Add(CheckStatus::Warning, CStringA("nothing is made from it yet: the pack reads only ") + made +
                                                     (orWhole.IsEmpty() ? CStringA() : " (a bitmap font: " + orWhole + ")") +
                                                     ", which " + source.how + " makes from it");
    if (WrittenAfter(m_result.folder + finding.file, m_result.folder + made))
        return finding.Add(CheckStatus::Warning, "it is newer than " + made + ", which the pack reads: " + source.how +
                                                     " makes it again");
    finding.reason = "left out: the file that " + made + " was made from";
}

void PatchCheck::ExplainUnused(CheckFinding& finding, const std::vector<CStringA>& names) {
    for (const CStringA& other : names)
        if (other != finding.file && SameIgnoringCase(other, finding.file) && m_used.count(other))
            return finding.Add(CheckStatus::Error, "two files replace one object: " + other +
                                                       " and this one, whose names Windows does not tell apart");
    ParsedName parsed;
    CStringA never;
    if (!ParseFileName(finding.file, parsed, never)) return finding.Add(CheckStatus::Error, never);
    if (parsed.index >= m_objects.size()) {
        CStringA why;
        why.Format("no object at index %u: the asset file has %u objects", static_cast<unsigned>(parsed.index),
                   static_cast<unsigned>(m_objects.size()));
        finding.Add(CheckStatus::Error, why);
    } else if (parsed.named) {
        finding.Add(CheckStatus::Error, WhyNamedFileMatchesNot(parsed.index, *parsed.named, parsed.name));
    } else {
        const SeenObject& seen = Seen(parsed.index);
        CStringA why;
        if (seen.objectClass->kind == ObjectKind::TextBox)
            why.Format("the object at %u is a text box, which takes its text from %s", static_cast<unsigned>(parsed.index),
                       kTextBoxFileName);
        else if (seen.objectClass->ending)
            why.Format("the object at %u is a %s, replaced from %s", static_cast<unsigned>(parsed.index),
                       seen.objectClass->name, NamedReplacementName(parsed.index, seen.name, *seen.objectClass).GetString());
        else
            why.Format("the object at %u is of type %d, not %d", static_cast<unsigned>(parsed.index),
                       static_cast<int>(seen.typeId), static_cast<int>(parsed.typeId));
        finding.Add(CheckStatus::Error, why);
    }
    if (parsed.named) finding.suggest = SuggestFor(*parsed.named, parsed.name, parsed.index);
}

CStringA PatchCheck::WhyNamedFileMatchesNot(uint32_t index, const ObjectClass& named, const CStringA& name) {
    const SeenObject& seen = Seen(index);
    CStringA why;
    if (seen.objectClass->kind == ObjectKind::Other)
        why.Format("the object at %u is of type %d, not a %s", static_cast<unsigned>(index),
                   static_cast<int>(seen.typeId), named.name);
    else if (seen.objectClass != &named)
        why.Format("the object at %u is a %s, not a %s", static_cast<unsigned>(index), seen.objectClass->name,
                   named.name);
    else if (seen.name != name)
        why.Format("the object at %u has another name, %s", static_cast<unsigned>(index), Quoted(seen.name).GetString());
    else
        why.Format("the object at %u is too short for its name and fixed fields, so the pack looks for no file",
                   static_cast<unsigned>(index));
    return why;
}

// Only a name that exactly one object of the class has points to one object.
CStringA PatchCheck::SuggestFor(const ObjectClass& named, const CStringA& name, uint32_t index) {
    uint32_t found = 0, matches = 0;
    for (uint32_t i = 0; i < m_objects.size(); ++i) {
        // The type id alone tells a named class: only those objects are read.
        if (m_objects[i].typeId != named.typeId || Seen(i).objectClass != &named || m_objects[i].name != name) continue;
        found = i;
        ++matches;
    }
    if (matches != 1 || found == index) return CStringA();
    return NamedReplacementName(found, name, named);
}

const PatchCheck::SeenObject& PatchCheck::Seen(uint32_t index) {
    SeenObject& seen = m_objects[index];
    if (seen.objectClass) return seen;
    const ObjectInfo info = m_metadata.File().ReadObjectInfo(index);
    Bytes start;
    // The bytes that tell a text box, then those of the name's field.
    if (!ReadObjectStart(info, kTextBoxMarkerOffset + 4, start)) return seen;
    const SerializedFile& file = m_metadata.File();
    seen.objectClass = &ClassOfObject(info.typeId, file.ObjectView(start.data(), start.size()), file.Layout());
    uint32_t length;
    if (!seen.objectClass->ending || !file.ObjectView(start.data(), start.size()).ReadU32(0, length)) return seen;
    NameField field;
    if (ReadObjectStart(info, 4ull + length + AlignedStringPadding(length), start) &&
        ReadNameField(file.ObjectView(start.data(), start.size()), field))
        seen.name = field.name;
    return seen;
}

// The object's first length bytes, or all of them when it is shorter.
bool PatchCheck::ReadObjectStart(const ObjectInfo& info, uint64_t length, Bytes& bytes) {
    bytes.resize(static_cast<size_t>(length < info.byteSize ? length : info.byteSize));
    CStringA cause;
    return bytes.empty() || ReadFileAt(m_source, m_metadata.File().ObjectOffset(info), static_cast<uint32_t>(bytes.size()),
                                       bytes.data(), cause);
}
