#pragma once
// The keys of a localisation string table's entries, for the PO comments of
// their texts. A StringTable holds m_TableData [{m_Id, m_Localized}] and
// names by m_SharedData the SharedTableData whose m_Entries [{m_Id, m_Key}]
// give each id its key; that object is usually in another file (another
// inner file of the bundle, or a bundle beside it), found as a script's
// MonoScript is. Both are told by their type trees, which bundles carry.
#include "ImageView.h"
#include "ObjectNaming.h"
#include "TypeTree.h"

#include <map>
#include <string>

class StringTableKeys {
public:
    explicit StringTableKeys(ObjectNaming& naming) : m_naming(naming) {}

    struct TableKeys {
        bool isTable = false;
        std::map<uint32_t, std::string> keyOfEntry;  // by m_TableData index, where found
        CStringA missing;  // why an entry has no key: the shared data not reached, or its id not in it
    };
    // Whether the object that the tree reads is a string table, and its entries' keys.
    TableKeys KeysOf(const TypeTreeNode& tree, const ImageView& object);

private:
    struct Shared {
        std::map<int64_t, std::string> keyOfId;
        CStringA missing;  // why it could not be read; empty when it was
    };
    const Shared& SharedData(int32_t fileId, int64_t pathId);

    ObjectNaming& m_naming;
    std::map<std::pair<int32_t, int64_t>, Shared> m_shared;  // by the reference to it
};

// The m_TableData index of a string at that field path ("m_TableData[3].m_Localized"), or false.
bool TableEntryIndex(const CStringA& where, uint32_t& index);
