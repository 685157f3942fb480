// Ids shared by the resource test program and its resource source.
#pragma once

#define IDS_FIRST 0
#define IDS_ESCAPES 35
#define IDM_POPUP 1
#define IDM_SAVE 103
#define DID_OK 1
