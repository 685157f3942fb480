// The standard control classes, registered when the application starts:
//
//   "#3" WC_BUTTON      push buttons (WM_COMMAND to the owner), check boxes and
//                       radio buttons (WM_CONTROL BN_CLICKED; BM_SETCHECK,
//                       BM_QUERYCHECK); BS_BITMAP with the text "#n" shows
//                       bitmap n of the program
//   "#5" WC_STATIC      SS_TEXT labels (DT_* alignment bits), SS_GROUPBOX frames
//   "#6" WC_ENTRYFIELD  one-line text (ES_READONLY, ES_RIGHT, ES_UNREADABLE);
//                       WM_CONTROL EN_CHANGE
//   "#7" WC_LISTBOX     lines (LM_* messages); WM_CONTROL LN_SELECT, LN_ENTER
//   "#37" WC_CONTAINER  records in a details or an icon view (container.h)
//   "#38" WC_SLIDER     a scale with ticks, tick texts, an arm and a ribbon
//                       strip (SLM_* messages, slider.h)
//   "#40" WC_NOTEBOOK   pages with tabs, one shown at a time (BKM_* messages,
//                       notebook.h)
//
// Notifications go to the owner, or to the parent when there is none.
#pragma once

namespace winlib {

inline constexpr const char* WC_FRAME = "#1";
inline constexpr const char* WC_BUTTON = "#3";
inline constexpr const char* WC_MENU = "#4";
inline constexpr const char* WC_STATIC = "#5";
inline constexpr const char* WC_ENTRYFIELD = "#6";
inline constexpr const char* WC_LISTBOX = "#7";
inline constexpr const char* WC_SLIDER = "#38";

void RegisterStandardControls();

}  // namespace winlib
