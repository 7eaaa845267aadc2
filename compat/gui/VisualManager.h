#pragma once
// The shell manager and the visual managers. The programs use plain dialogs
// drawn by the system with its visual styles, so these hold no behaviour:
// they exist so start-up reads as the framework expects.
#include "CmdTarget.h"

class CShellManager : public CObject {};

class CMFCVisualManager : public CObject {
public:
    // Makes an object of the given class the drawing scheme for every window.
    static void SetDefaultManager(const CRuntimeClass* managerClass);
    static CMFCVisualManager* GetInstance();
};

class CMFCVisualManagerWindows : public CMFCVisualManager {
    DECLARE_DYNCREATE(CMFCVisualManagerWindows)
};
