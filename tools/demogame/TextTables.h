#pragma once
// The game's four text tables in the layout the patch's tables share: UTF-8,
// CR LF line ends, ";" between columns, a header row naming the languages, one
// row per text identifier. The demo game carries English texts in the EN column.
#include <string>
#include <vector>

extern const char kTextTableHeader[];  // "ID;EN;FR;GE;IT;SP;NL;PO;SW;RU;CN;JP;KR;PL"

struct TextTableInfo {
    int index;         // table position of the TextAsset in resources.assets
    const char* name;  // the TextAsset's name
    int lineCount;     // header included
};

// common 372, Texts 382, succes 391, Tutos 395.
const std::vector<TextTableInfo>& TextTables();

// The whole table, every line (the last included) ending with CR LF.
std::string TextTable(const TextTableInfo& table);
