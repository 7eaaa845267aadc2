/*
 * Holds the fixed table of payload entries, built on the first call and shared by reference
 * afterwards.
 */
#include "PayloadLayout.h"

const std::vector<PayloadEntry>& PayloadEntries() {
    // Entries are extracted in this order, so each folder stands before what lies in it. Folder
    // names end in '/'. A PatchData name is also the path of its source file, so renaming one
    // means moving the other.
    static const std::vector<PayloadEntry> entries = {
        {"External/", EntrySource::Folder, kDosDirectory},
        {"External/Fonts.assetbundle", EntrySource::PatchData, kDosArchive},
        {"Brinefall_Data/", EntrySource::Folder, kDosDirectory},
        // Hidden so that a player browsing the game folder does not see the work files.
        {"Brinefall_Data/resources.assets_unpak/", EntrySource::Folder, kDosDirectory | kDosHidden},
        {"Brinefall_Data/resources.assets_unpak/372_common.xml", EntrySource::PatchData, kDosArchive | kDosHidden},
        {"Brinefall_Data/resources.assets_unpak/382_Texts.xml", EntrySource::PatchData, kDosArchive | kDosHidden},
        {"Brinefall_Data/resources.assets_unpak/391_succes.xml", EntrySource::PatchData, kDosArchive | kDosHidden},
        {"Brinefall_Data/resources.assets_unpak/395_Tutos.xml", EntrySource::PatchData, kDosArchive | kDosHidden},
        {"Brinefall_Data/Ostrak.exe", EntrySource::Repacker, kDosArchive | kDosHidden},
    };
    return entries;
}
