/*
 * Generates the demo game's text tables from short word lists. For each row after the header, a
 * sentence is chosen by table name and row number, put in the EN column, then repeated in the
 * other language columns behind a language tag. One random generator, seeded from the table's
 * position, serves all rows of a table, so adding or removing a draw in one row changes the random
 * texts after it.
 */
#include "TextTables.h"

#include "DemoObjects.h"

#include <cstdio>

const char kTextTableHeader[] = "ID;EN;FR;GE;IT;SP;NL;PO;SW;RU;CN;JP;KR;PL";

namespace {
// The same order as the header's columns after EN; TextTable writes the cells in this order
// without looking at the header, so the two must change together.
const char* const kOtherLanguages[] = {"FR", "GE", "IT", "SP", "NL", "PO", "SW", "RU", "CN", "JP", "KR", "PL"};

const char* const kMenuTexts[] = {
    "New game", "Continue", "Load game", "Save game", "Options", "Quit", "Back", "Yes", "No", "Cancel",
    "Sound volume", "Music volume", "Full screen", "Resolution", "Language", "Credits", "Press any key",
    "Loading...", "Game saved", "Are you sure you want to quit?", "Inventory", "Map", "Journal", "Settings",
    "Resume", "Main menu", "Controls", "Subtitles", "Brightness", "Apply",
};
const char* const kSubjects[] = {
    "The captain", "Old Mira", "The lighthouse keeper", "A fisherman", "The harbour master", "Your brother",
    "The merchant", "A stranger in grey", "The smuggler", "The innkeeper",
};
const char* const kVerbs[] = {
    "found", "lost", "repaired", "hid", "sold", "is looking for", "remembers", "wants to see", "stole", "left",
};
const char* const kObjects[] = {
    "the brass lantern", "a rusty key", "the old map", "a sealed letter", "the ship's bell", "a silver coin",
    "the diving helmet", "a torn sail", "the salt ledger", "a jar of pearls",
};
const char* const kPlaces[] = {
    "near the harbour", "in the flooded cellar", "at the top of the lighthouse", "behind the fish market",
    "on the north pier", "under the chapel", "in the sunken village", "by the tide pools",
};
const char* const kAchievementNouns[] = {
    "Deckhand", "Diver", "Navigator", "Collector", "Storyteller", "Lamplighter", "Cartographer", "Survivor",
};
const char* const kAchievementTasks[] = {
    "Finish the first chapter", "Find every hidden pearl", "Light all the beacons", "Talk to every villager",
    "Open the sealed door", "Complete the game without a hint", "Catch ten fish", "Read every letter",
};
const char* const kKeys[] = {"Space", "E", "Shift", "Tab", "the left mouse button", "the right mouse button", "Q", "F"};
const char* const kActions[] = {
    "jump", "use an object", "run", "open your journal", "walk to a place", "examine an object", "drop what you hold",
    "light your lantern",
};

// The array length is deduced, so a list can grow without other changes. Any value is wrapped into
// range: 23 in a list of ten gives entry 3.
template <size_t N>
const char* Pick(const char* const (&list)[N], unsigned value) { return list[value % N]; }

std::string Sentence(const TextTableInfo& table, int row, DemoRandom& random) {
    std::string name = table.name;
    if (name == "common") {
        // Rows count from 1. With 30 menu texts, rows 1 to 30 take them in order and later rows
        // get random sentences.
        if (row <= int(sizeof kMenuTexts / sizeof kMenuTexts[0])) return kMenuTexts[row - 1];
        return std::string(Pick(kSubjects, random.Next())) + " " + Pick(kVerbs, random.Next()) + " " +
               Pick(kObjects, random.Next()) + ".";
    }
    if (name == "succes") {
        // Odd rows are titles and draw no random number. Row 1 gives "Deckhand 1", row 15
        // "Survivor 1", and row 17 wraps round to "Deckhand 2"; the number rises every 16 rows, as
        // the eight nouns run out, so titles don't repeat.
        if (row % 2 == 1) return std::string(Pick(kAchievementNouns, row / 2)) + " " + std::to_string(row / 16 + 1);
        return std::string(Pick(kAchievementTasks, random.Next())) + ".";
    }
    if (name == "Tutos")
        return std::string("Press ") + Pick(kKeys, random.Next()) + " to " + Pick(kActions, random.Next()) + ".";
    return std::string(Pick(kSubjects, random.Next())) + " " + Pick(kVerbs, random.Next()) + " " +
           Pick(kObjects, random.Next()) + " " + Pick(kPlaces, random.Next()) + ".";
}

std::string RowId(const TextTableInfo& table, int row) {
    char id[64];
    // Padded to three digits, as in common_007.
    std::snprintf(id, sizeof id, "%s_%03d", table.name, row);
    return id;
}
}  // namespace

const std::vector<TextTableInfo>& TextTables() {
    static const std::vector<TextTableInfo> tables = {
        {372, "common", 157},
        {382, "Texts", 122},
        {391, "succes", 61},
        {395, "Tutos", 52},
    };
    return tables;
}

std::string TextTable(const TextTableInfo& table) {
    // The product wraps modulo 2^32; the multiplier is odd, so different positions give different
    // seeds.
    DemoRandom random(uint32_t(table.index) * 2654435761u);
    std::string out = std::string(kTextTableHeader) + "\r\n";
    // lineCount includes the header, so common, with 157 lines, gets rows 1 to 156.
    for (int row = 1; row < table.lineCount; ++row) {
        std::string english = Sentence(table, row, random);
        out += RowId(table, row) + ";" + english;
        for (const char* language : kOtherLanguages) out += std::string(";[") + language + "] " + english;
        out += "\r\n";
    }
    return out;
}
