/*
 * Holds the process's single manager object, created from runtime class data.
 */
#include "VisualManager.h"

#include <memory>

namespace {
std::unique_ptr<CObject>& Current() {
    static std::unique_ptr<CObject> manager;
    return manager;
}
}  // namespace

IMPLEMENT_DYNCREATE(CMFCVisualManagerWindows, CMFCVisualManager)

void CMFCVisualManager::SetDefaultManager(const CRuntimeClass* managerClass) {
    Current().reset(managerClass ? managerClass->CreateObject() : nullptr);
}

// Null until one is set; the unchecked cast needs a class derived from CMFCVisualManager.
CMFCVisualManager* CMFCVisualManager::GetInstance() { return static_cast<CMFCVisualManager*>(Current().get()); }
