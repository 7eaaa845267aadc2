// Resource ids of the installer, shared by its resource scripts and its code.
#define IDD_MAIN_DIALOG 102
#define IDI_APP_ICON 130
#define IDR_PAYLOAD 132
#define IDB_BACKGROUND 133

#define IDC_INSTALL 1000
#define IDC_EXIT 1001
#define IDC_PROGRESS 1003
#define IDC_STATUS 1004
