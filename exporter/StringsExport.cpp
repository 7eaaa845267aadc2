/*
 * Turns an asset file's strings into PO entries and puts translated entries back as rebuilt
 * objects. The export sends the header to the sink first, then walks the object table and passes
 * on each object's entries as one block. The way back groups entries by the object index in their
 * msgctxt, compares msgids with the stored texts, rewrites the object, reads the result again and
 * only then writes its file. Refusals gather in the report and the run goes on, while a false
 * return from a step that reads or writes ends it.
 */
#include "StringsExport.h"

#include "AssetPaths.h"
#include "ReplacementName.h"

#include <cstdlib>
#include <map>
#include <new>

namespace {
CStringA Located(const ObjectPlan& plan, const StoredString& string) {
    return StringContext(plan, string).c_str();
}

// One object's entries, or nothing when it has no string to translate.
std::string ObjectEntries(AssetStrings& strings, const ObjectPlan& plan, const ImageView& view,
                          const ObjectStrings& found, StringsReport& report) {
    std::string out;
    // The object's comment lines, the same for each of its entries, made once.
    std::string described, scanned, name;
    StringTableKeys::TableKeys keys;
    const std::string identifies = FormatPoComments({kIdentifierComment});
    for (const StoredString& string : found.strings) {
        std::string text = StoredText(view, string);
        if (text.empty()) continue;
        // One unfit text costs only its own entry: the note names it and the object's other
        // strings are still exported.
        if (!FitsPoFile(text)) {
            report.notes.push_back("left out " + Located(plan, string) + ": not UTF-8 text");
            continue;
        }
        // Naming and describing wait for the first string that gets an entry, so an object with
        // only empty or unfit strings skips that work.
        if (described.empty()) {
            name = strings.NameOf(plan, view, found).GetString();
            std::vector<std::string> lines = strings.Describe(plan, view, found);
            described = FormatPoComments(lines);
            // Added after described is formatted, so only scanned carries the line about the scan.
            lines.push_back(kFoundByScanComment);
            scanned = FormatPoComments(lines);
            keys = strings.TableKeysOf(plan, view, found);
        }
        PoEntry entry;
        entry.context = StringContext(plan, string);
        entry.id = text;
        std::string comments = string.byScan ? scanned : described;
        const std::string key = TableKeyComment(keys, string);
        if (!key.empty()) comments += FormatPoComments({key});
        if (OnlyIdentifies(text, name)) comments += identifies;
        out += FormatPoEntry(comments, entry);
        ++report.strings;
        if (string.byScan) ++report.scanned;
    }
    // Counts the object only if an entry was made, not merely because strings were found in it.
    if (!out.empty()) ++report.objects;
    return out;
}

bool ExportObjects(CFile& assetFile, const CStringA& assetPath, PoSink& sink, StringsReport& report,
                   SiblingFiles* siblings) {
    AssetStrings strings(assetFile, assetPath, siblings);
    if (!strings.Open(report.error)) return false;
    std::string fileName = DeriveAssetPaths(assetPath).fileName.GetString();
    // Written only after Open succeeded: the program's sink creates its file on the first part, so
    // an unreadable asset file leaves none behind.
    if (!sink.Write(PoHeader(fileName), report.error)) return false;
    ImageView object;
    for (uint32_t index = 0; index < strings.ObjectCount(); ++index) {
        ObjectPlan plan;
        if (!strings.Locate(index, plan, report.error)) return false;
        if (!AssetStrings::CarriesStrings(plan)) continue;
        ObjectStrings found;
        if (!strings.Read(plan, object, found, report.error)) return false;
        std::string entries = ObjectEntries(strings, plan, object, found, report);
        if (!entries.empty() && !sink.Write(entries, report.error)) return false;
    }
    return true;
}

// ---- Applying ----

struct Context {
    uint32_t index = 0;
    int64_t pathId = 0;
    CStringA where;
};

// Splits at the first two colons only, so the last part may hold colons itself: "12:-345:a:b"
// gives index 12, path id -345 and where "a:b". An empty part fails, and context is filled only
// once all checks have passed.
bool ParseContext(const std::string& text, Context& context) {
    size_t first = text.find(':'), second = first == std::string::npos ? first : text.find(':', first + 1);
    if (second == std::string::npos || first == 0 || second == first + 1 || second + 1 >= text.size()) return false;
    char* end = nullptr;
    unsigned long index = std::strtoul(text.c_str(), &end, 10);
    // The number has to end exactly at the colon, so "12x:" fails. strtoul accepts a minus and
    // wraps the value round, which is why a leading sign is turned away here; the path id below
    // may be negative.
    if (end != text.c_str() + first || text[0] == '-' || text[0] == '+' || index > 0xFFFFFFFFul) return false;
    long long pathId = std::strtoll(text.c_str() + first + 1, &end, 10);
    if (end != text.c_str() + second) return false;
    context.index = static_cast<uint32_t>(index);
    context.pathId = static_cast<int64_t>(pathId);
    context.where = text.substr(second + 1).c_str();
    return true;
}

// Points into the entries given to ApplyAll, so that vector must stay unchanged while these are in
// use.
struct ObjectEntry {
    const PoEntry* entry;
    Context context;
};

bool Translated(const PoEntry& entry) { return !entry.translation.empty() && !entry.fuzzy; }

void Refuse(ApplyReport& report, const std::string& context, const CStringA& why) {
    report.refused.push_back(CStringA(context.c_str()) + ": " + why);
}

// The texts the object is rewritten with, or false with its entries refused.
bool TextsFor(const ImageView& object, const ObjectStrings& found,
              const std::vector<ObjectEntry>& entries, std::vector<std::string>& texts, ApplyReport& report) {
    // texts runs parallel to found.strings and starts as the stored texts, so a string without a
    // usable translation is written back as it was.
    texts.clear();
    for (const StoredString& string : found.strings) texts.push_back(StoredText(object, string));
    bool matches = true;
    // Goes on after a mismatch so that each stale entry is reported, not just the first.
    // Untranslated and fuzzy entries are compared too, and one of them can refuse the object.
    for (const ObjectEntry& e : entries) {
        size_t at = 0;
        while (at < found.strings.size() && found.strings[at].where != e.context.where) ++at;
        if (at == found.strings.size()) {
            Refuse(report, e.entry->context, "the object holds no string there now (the game was updated?)");
            matches = false;
        } else if (texts[at] != e.entry->id) {
            Refuse(report, e.entry->context, "the object now stores another text there than the msgid (the game was updated?)");
            matches = false;
        } else if (Translated(*e.entry)) {
            // From here on the slot holds the translation, so a second entry for the same place is
            // compared with that and no longer with the stored text.
            texts[at] = e.entry->translation;
        }
    }
    return matches;
}

// The rebuilt object read again as the stored one was: a file whose strings the
// export would find otherwise is refused, naming the first string lost.
bool ReadsBack(const AssetStrings& strings, const ObjectPlan& plan, const ObjectStrings& found, const Bytes& rebuilt,
               const std::vector<const std::string*>& texts, const std::vector<ObjectEntry>& entries, ApplyReport& report) {
    const ImageView view = strings.File().ObjectView(const_cast<unsigned char*>(rebuilt.data()), rebuilt.size());
    size_t lost = 0;
    if (ReadsBackAs(strings.Find(plan, view), view, texts, lost)) return true;
    std::string context = entries.front().entry->context;
    // lost is a position in found.strings; at or past its end there is no stored place to name.
    CStringA where = lost < found.strings.size() ? found.strings[lost].where : CStringA("the end");
    // Prefers the msgctxt of the entry for the lost string. If that string has no entry, the
    // object's first entry stands for it and the message still names the place.
    for (const ObjectEntry& e : entries)
        if (e.context.where == where) context = e.entry->context;
    Refuse(report, context,
           "with the new texts the object's strings read otherwise (from " + where +
               ": the " + (found.byTypeTree ? "type tree" : "scan") + " finds other strings there), so nothing is written for it");
    return false;
}

// One object's replacement file, or a refusal. False only when a read or write failed.
bool ApplyToObject(AssetStrings& strings, const ObjectPlan& plan, const std::vector<ObjectEntry>& entries,
                   ExportSink& sink, ApplyReport& report) {
    const std::string& first = entries.front().entry->context;
    // An index fits almost any asset file, so the path id has to confirm that this is the object
    // the entry was made from.
    if (plan.info.pathId != entries.front().context.pathId) {
        CStringA why;
        why.Format("the object at index %u has path id %lld: the PO file was written from another asset file",
                   static_cast<unsigned>(plan.index), static_cast<long long>(plan.info.pathId));
        Refuse(report, first, why);
        return true;
    }
    if (!AssetStrings::CarriesStrings(plan)) {
        Refuse(report, first, CStringA("the object is a ") + KindName(plan.kind) + ", which has a rule of its own");
        return true;
    }
    ImageView view;
    ObjectStrings found;
    if (!strings.Read(plan, view, found, report.error)) return false;
    std::vector<std::string> texts;
    if (!TextsFor(view, found, entries, texts, report)) return true;
    // These point into texts, in the order of found.strings, so texts must not grow or be
    // reassigned until ReadsBack is done.
    std::vector<const std::string*> pointers;
    for (const std::string& text : texts) pointers.push_back(&text);
    Bytes rebuilt;
    CStringA cause;
    if (!RewriteStrings(view, found.strings, pointers, rebuilt, cause)) {
        Refuse(report, first, cause);
        return true;
    }
    if (!ReadsBack(strings, plan, found, rebuilt, pointers, entries, report)) return true;
    const CStringA fileName = WholeObjectReplacementName(plan.index, plan.info.typeId);
    FileContent content(rebuilt);
    Failure failure;
    switch (sink.WriteFile(fileName, content, failure)) {
    case ExportSink::Written: ++report.written; return true;
    // A kept file counts as a refusal, so the remaining objects are still handled; only Failed
    // leaves the switch and stops the run.
    case ExportSink::Kept: Refuse(report, first, fileName + " exists already; --overwrite replaces it"); return true;
    case ExportSink::Failed: break;
    }
    report.error = failure;
    return false;
}

bool ApplyAll(CFile& assetFile, const CStringA& assetPath, const std::vector<PoEntry>& entries, ExportSink& sink,
              ApplyReport& report) {
    // Keyed by index, so objects are handled in ascending order whatever the order of the PO file,
    // while entries of one object keep theirs.
    std::map<uint32_t, std::vector<ObjectEntry>> byObject;
    std::map<uint32_t, bool> translated;
    for (const PoEntry& entry : entries) {
        Context context;
        if (!ParseContext(entry.context, context)) {
            Refuse(report, entry.context, "not a msgctxt of the strings export (<index>:<path id>:<where>)");
            continue;
        }
        // Counts only fuzzy entries that have a msgstr, since an empty one offers nothing to leave
        // out.
        if (entry.fuzzy && !entry.translation.empty()) ++report.fuzzy;
        byObject[context.index].push_back(ObjectEntry{&entry, context});
        if (Translated(entry)) translated[context.index] = true;
    }
    AssetStrings strings(assetFile, assetPath);
    if (!strings.Open(report.error)) return false;
    for (const auto& object : byObject) {
        // An object without a usable translation is passed over before it is located or read, so
        // stale entries there go unreported.
        if (!translated[object.first]) continue;
        if (object.first >= strings.ObjectCount()) {
            Refuse(report, object.second.front().entry->context, "the asset file has no object at that index");
            continue;
        }
        ObjectPlan plan;
        if (!strings.Locate(object.first, plan, report.error)) return false;
        if (!ApplyToObject(strings, plan, object.second, sink, report)) return false;
    }
    return true;
}
}  // namespace

int ExportStrings(CFile& assetFile, const CStringA& assetPath, PoSink& sink, StringsReport& report,
                  SiblingFiles* siblings) {
    // Running out of memory becomes an ordinary failure with a report. Parts already sent stay
    // with the sink, and the program's sink gives the file its name only when Finish is called
    // after a 0.
    try {
        return ExportObjects(assetFile, assetPath, sink, report, siblings) ? 0 : 1;
    } catch (const std::bad_alloc&) {
        report.error = Failure(FileRole::None, "out of memory");
        return 1;
    }
}

int ApplyStrings(CFile& assetFile, const CStringA& assetPath, const std::vector<PoEntry>& entries, ExportSink& sink,
                 ApplyReport& report) {
    // Files written before the failure are not taken back, and report.written still counts them.
    try {
        return ApplyAll(assetFile, assetPath, entries, sink, report) ? 0 : 1;
    } catch (const std::bad_alloc&) {
        report.error = Failure(FileRole::None, "out of memory");
        return 1;
    }
}
