#pragma once
// The window classes of our stand-in for the class library: what a dialog
// program includes.
#include "CFile.h"
#include "CString.h"
#include "Dialog.h"
#include "PaintDC.h"
#include "ProgressCtrl.h"
#include "VisualManager.h"
#include "WinApp.h"
#include "Wnd.h"
