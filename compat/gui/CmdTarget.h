#pragma once
// The roots of the class tree: CObject, the run-time class record that lets a
// class be named and created at run time, and CCmdTarget, the owner of a
// message map.
#include "MessageMap.h"

class CObject;

struct CRuntimeClass {
    const char* m_lpszClassName;
    CObject* (*m_pfnCreateObject)();
    CObject* CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }
};

#define RUNTIME_CLASS(theClass) (&theClass::classRuntime)

#define DECLARE_DYNCREATE(theClass) \
public:                             \
    static const CRuntimeClass classRuntime; \
    static CObject* CreateObject();

#define IMPLEMENT_DYNCREATE(theClass, baseClass)                            \
    const CRuntimeClass theClass::classRuntime = {#theClass, &theClass::CreateObject}; \
    CObject* theClass::CreateObject() { return new theClass; }

class CObject {
public:
    virtual ~CObject() {}
protected:
    CObject() {}
private:
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;
};

class CCmdTarget : public CObject {
public:
    // The first entry of this object's message maps, most derived class first,
    // that matches; null when none does.
    const MessageMapEntry* FindMessageEntry(UINT message, UINT code, UINT id) const;

protected:
    static const MessageMap* GetThisMessageMap();
    virtual const MessageMap* GetMessageMap() const;
};
