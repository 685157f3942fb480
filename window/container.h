// Containers ("#37"): records in a details view (columns described by field
// records) or an icon view, with selection, source and in-use emphasis,
// and drops. The records are the container's own memory: the caller asks
// for them with CM_ALLOCRECORD (a MiniRecord followed by `extra` bytes of
// its own, zeroed), fills them and inserts them; columns read their values
// at the byte offsets the field records give.
//
// Notifications to the owner, as WM_CONTROL (container id, CN_*) with mp2:
//   CN_ENTER        NotifyRecordEnter*  (a record opened: double click, Enter)
//   CN_CONTEXTMENU  MiniRecord* under the pointer, or null over the background
//   CN_DRAGOVER     ContainerDragInfo*; the owner answers with DragAnswer()
//   CN_DROP         ContainerDragInfo*
//
// Keys: Ctrl+/ selects every record (extended and multiple selection),
// Ctrl+\ deselects them all.
#pragma once

#include "window/drag_drop.h"
#include "window/types.h"

namespace winlib {

inline constexpr const char* WC_CONTAINER = "#37";

// Container styles.
inline constexpr unsigned long CCS_EXTENDSEL = 0x0001;
inline constexpr unsigned long CCS_MULTIPLESEL = 0x0002;
inline constexpr unsigned long CCS_SINGLESEL = 0x0004;
inline constexpr unsigned long CCS_READONLY = 0x0010;
inline constexpr unsigned long CCS_MINIRECORDCORE = 0x0020;

// Record attributes: emphasis and state.
inline constexpr unsigned long CRA_SELECTED = 0x00000001;
inline constexpr unsigned long CRA_CURSORED = 0x00000004;
inline constexpr unsigned long CRA_INUSE = 0x00000008;
inline constexpr unsigned long CRA_RECORDREADONLY = 0x00000040;
inline constexpr unsigned long CRA_SOURCE = 0x00004000;

struct MiniRecord {
    unsigned long cb;            // size of this header
    unsigned long flRecordAttr;  // CRA_*
    Point ptlIcon;
    MiniRecord* preccNextRecord;  // the next of one allocation
    char* pszIcon;                // text of the icon view (and of CFA_STRING columns that point here)
    HPOINTER hptrIcon;
};

// Columns of the details view.
inline constexpr unsigned long CFA_BITMAPORICON = 0x0001;  // the field holds an HPOINTER
inline constexpr unsigned long CFA_STRING = 0x0004;        // the field holds a char*
inline constexpr unsigned long CFA_ULONG = 0x0008;         // the field holds an unsigned long
inline constexpr unsigned long CFA_HORZSEPARATOR = 0x4000;

struct FieldInfo {
    unsigned long cb;
    unsigned long flData;  // CFA_*
    unsigned long flTitle;
    const char* pTitleData;   // the column's title
    unsigned long offStruct;  // where the value lies in a record
    FieldInfo* pNextFieldInfo;
};

struct FieldInfoInsert {
    unsigned long cb;
    FieldInfo* pFieldInfoOrder;  // CMA_END, or insert after this one
    unsigned long fInvalidateFieldInfo;
    unsigned long cFieldInfoInsert;
};

struct RecordInsert {
    unsigned long cb;
    MiniRecord* pRecordOrder;  // CMA_END, CMA_FIRST or insert after this one
    MiniRecord* pRecordParent;
    unsigned long fInvalidateRecord;
    unsigned long zOrder;
    unsigned long cRecordsInsert;
};

// Views.
inline constexpr unsigned long CV_TEXT = 0x00000001;
inline constexpr unsigned long CV_NAME = 0x00000002;
inline constexpr unsigned long CV_ICON = 0x00000004;
inline constexpr unsigned long CV_DETAIL = 0x00000008;
inline constexpr unsigned long CV_FLOW = 0x00000010;
inline constexpr unsigned long CA_DETAILSVIEWTITLES = 0x00000400;

struct ContainerInfo {
    unsigned long cb;
    unsigned long flWindowAttr;  // CV_* | CA_*
};

struct NotifyRecordEnter {
    HWND hwndCnr;
    unsigned long fKey;  // 1 from the keyboard
    MiniRecord* pRecord;
};

struct ContainerDragInfo {
    DragInfo* pDragInfo;
    MiniRecord* pRecord;  // under the pointer, or null over the background
};

// Positions and flags of the container messages.
inline MiniRecord* const CMA_FIRST = reinterpret_cast<MiniRecord*>(0x0010);
inline MiniRecord* const CMA_END = reinterpret_cast<MiniRecord*>(0x0008);
inline FieldInfo* const CMA_FIELD_END = reinterpret_cast<FieldInfo*>(0x0008);
inline constexpr unsigned short CMA_FIRST_FLAG = 0x0010;
inline constexpr unsigned short CMA_NEXT = 0x0080;
inline constexpr unsigned short CMA_ITEMORDER = 0x0001;
inline constexpr unsigned short CMA_FREE = 0x0001;
inline constexpr unsigned short CMA_INVALIDATE = 0x0002;
inline constexpr unsigned long CMA_FLWINDOWATTR = 0x0004;

enum : unsigned long {
    CM_ALLOCDETAILFIELDINFO = 0x0331,   // mp1 count; returns the first of a chain
    CM_ALLOCRECORD = 0x0332,            // mp1 extra bytes, mp2 count; returns the first of a chain
    CM_FREERECORD = 0x0335,             // mp1 MiniRecord**, mp2 count
    CM_INSERTDETAILFIELDINFO = 0x0336,  // mp1 first FieldInfo, mp2 FieldInfoInsert*
    CM_INSERTRECORD = 0x0337,           // mp1 first MiniRecord, mp2 RecordInsert*; returns the count
    CM_INVALIDATERECORD = 0x0339,       // mp1 MiniRecord** or null for all, mp2 (count, flags)
    CM_QUERYRECORD = 0x0340,            // mp1 record, mp2 (CMA_FIRST_FLAG or CMA_NEXT, CMA_ITEMORDER)
    CM_QUERYRECORDEMPHASIS = 0x0341,    // mp1 CMA_FIRST or the record to start after, mp2 emphasis
    CM_REMOVERECORD = 0x0344,           // mp1 MiniRecord**, mp2 (count, CMA_FREE | CMA_INVALIDATE)
    CM_SETCNRINFO = 0x0346,             // mp1 ContainerInfo*, mp2 CMA_FLWINDOWATTR
    CM_SETRECORDEMPHASIS = 0x0347,      // mp1 record (null: the container), mp2 (on, emphasis)
    CM_QUERYCNRINFO = 0x0348,           // mp1 ContainerInfo*, mp2 its size
};

// Notifications.
enum : unsigned short { CN_DRAGOVER = 3, CN_DROP = 5, CN_ENTER = 7, CN_CONTEXTMENU = 22, CN_DRAGAFTER = 23 };

}  // namespace winlib
