/*
 * Finds a message's handler by walking static maps from the object's own class towards the root,
 * so a derived class's entry hides its base's.
 */
#include "CmdTarget.h"

namespace {
bool Matches(const MessageMapEntry& entry, UINT message, UINT code, UINT id) {
    if (entry.message != message) return false;
    // Code and id count only for WM_COMMAND; other messages match by number alone.
    return message != WM_COMMAND || (entry.code == code && entry.id == id);
}
}  // namespace

const MessageMap* CCmdTarget::GetThisMessageMap() {
    // The root map holds just the terminator, message 0, and has no base, which ends the search.
    static const MessageMapEntry entries[] = {{0, 0, 0, nullptr, nullptr}};
    static const MessageMap map = {nullptr, entries};
    return &map;
}

const MessageMap* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

const MessageMapEntry* CCmdTarget::FindMessageEntry(UINT message, UINT code, UINT id) const {
    for (const MessageMap* map = GetMessageMap(); map; map = map->base ? map->base() : nullptr)
        for (const MessageMapEntry* entry = map->entries; entry->message != 0; ++entry)
            if (Matches(*entry, message, code, id)) return entry;
    return nullptr;
}
