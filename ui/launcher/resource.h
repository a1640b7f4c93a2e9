#pragma once
// Resource ids of this window group.

// Dialog templates.
#define IDD_LAUNCHER 190

// The launcher box: what is typed, and the shortcuts it finds.
#define IDC_LAUNCHER_QUERY 1300
#define IDC_LAUNCHER_LIST 1301
