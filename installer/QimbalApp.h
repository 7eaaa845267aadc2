#pragma once
// The installer's application object: refuses a second start, then runs the
// main window modally; the program ends when that window closes.
#include "Gui.h"

class CQimbalApp : public CWinApp {
public:
    CQimbalApp();
    ~CQimbalApp() override;

    BOOL InitInstance() override;

    DECLARE_MESSAGE_MAP()
};

extern CQimbalApp theApp;
