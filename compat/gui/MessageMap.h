#pragma once
// Message maps: each class that handles window messages or commands keeps a
// static table of entries (message, notification code, control or command id
// → member function) and a link to its base class's table. Dispatch walks the
// tables from the most derived class upwards and calls the first match.
#include <windows.h>

class CCmdTarget;

typedef void (CCmdTarget::*AfxVoidHandler)();
typedef HCURSOR (CCmdTarget::*AfxCursorHandler)();

struct MessageMapEntry {
    UINT message;               // WM_COMMAND, WM_PAINT, ...; 0 ends the table
    UINT code;                  // notification code, for WM_COMMAND only
    UINT id;                    // control or command id, for WM_COMMAND only
    AfxVoidHandler onVoid;      // handlers without a result
    AfxCursorHandler onCursor;  // handlers that return a cursor (WM_QUERYDRAGICON)
};

struct MessageMap {
    const MessageMap* (*base)();  // the base class's table; null at the root
    const MessageMapEntry* entries;
};

#define DECLARE_MESSAGE_MAP()                                   \
protected:                                                      \
    static const MessageMap* GetThisMessageMap();               \
    const MessageMap* GetMessageMap() const override;

// The typedefs give the entry macros the class being mapped; the assertion
// keeps them used in tables that need neither.
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                      \
    const MessageMap* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
    const MessageMap* theClass::GetThisMessageMap() {                               \
        typedef theClass ThisClass;                                                 \
        typedef baseClass TheBaseClass;                                             \
        static_assert(sizeof(ThisClass) > 0 && sizeof(TheBaseClass) > 0, "complete classes"); \
        static const MessageMapEntry entries[] = {

#define END_MESSAGE_MAP()                                                       \
            {0, 0, 0, nullptr, nullptr}};                                       \
        static const MessageMap map = {&TheBaseClass::GetThisMessageMap, entries}; \
        return &map;                                                            \
    }

#define ON_COMMAND(id, handler) \
    {WM_COMMAND, 0, static_cast<UINT>(id), static_cast<AfxVoidHandler>(handler), nullptr},
#define ON_BN_CLICKED(id, handler) \
    {WM_COMMAND, BN_CLICKED, static_cast<UINT>(id), static_cast<AfxVoidHandler>(handler), nullptr},
#define ON_WM_PAINT() \
    {WM_PAINT, 0, 0, static_cast<AfxVoidHandler>(&ThisClass::OnPaint), nullptr},
#define ON_WM_QUERYDRAGICON() \
    {WM_QUERYDRAGICON, 0, 0, nullptr, static_cast<AfxCursorHandler>(&ThisClass::OnQueryDragIcon)},
