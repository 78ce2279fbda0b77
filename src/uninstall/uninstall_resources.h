#pragma once

// The numbers of the uninstaller's Windows resources, shared by its resource script and
// its dialogs.
#define IDI_UNINSTALL 104
#define IDD_CONFIRM 105
#define IDD_RESULT 106
#define IDD_PARTLY_REMOVED 107
#define IDC_LEFT_BEHIND 1001
