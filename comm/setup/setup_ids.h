// The setup dialog's template, controls and messages, shared by its
// resource source and its code.
#pragma once

#define DLG_SETUP 1
#define IDC_WELCOME 101
#define IDC_DIRECTORY_GROUP 102
#define IDC_DIRECTORY 103
#define IDC_STATUS 104
#define IDC_ACTION_GROUP 105
#define IDC_EXPLAIN 106
#define IDC_OK 1
#define IDC_CANCEL 2

#define UM_MODEMS_DONE 0x1001
#define UM_PROFILES_DONE 0x1002
#define UM_OBJECTS_DONE 0x1003
