// The command ids of the terminal window: the programs' menus (1: the status
// bar's popup; 2 and 3: the context menus of pmbbsterm; 10: the menu bar),
// their accelerators and the status bar's buttons all send these, and PMTerm::Command carries
// them out.
#pragma once

enum PMCommand : int {
    ExitCommand = 101,         // Alt+X, "Exit"
    PasteButtonCommand = 102,  // Alt+I, the fourth status-bar button: paste
    SaveSettingsCommand = 103,
    SettingsCommand = 104,  // the second button: font and colours
    ShowRexxCommand = 105,  // Alt+M: the REXX control window
    BackspaceDeleteCommand = 106,
    CopyButtonCommand = 107,  // the third button: copy the selection to the clipboard
    UploadCommand = 110,      // Alt+U, "Transfer" / "Upload..."
    DownloadCommand = 111,    // Alt+D, "Transfer" / "Download..."
    CaptureCommand = 112,     // "Transfer" / "Capture to file...", checked while a capture runs
    // "Line": the line's controls, carried out by the host.
    BreakCommand = 120,
    ToggleDtrCommand = 121,
    ToggleRtsCommand = 122,
    PulseDtrCommand = 123,
    ModemLinesCommand = 124,
    SerialSettingsCommand = 125,  // "Line Speed and Framing..."
    PhonebookCommand = 130,       // "Dialing Directory..."
    HelpIndexCommand = 900,
    GeneralHelpCommand = 901,
    UsingHelpCommand = 902,
    KeysHelpCommand = 903,
    AboutCommand = 904,
    // Menu 2, with a selection.
    JumpStartCommand = 501,  // scroll-back to the oldest line
    JumpEndCommand = 502,    // back to the live screen
    SelectAllCommand = 504,
    DeselectAllCommand = 505,
    BlockStyleCommand = 507,
    SweepStyleCommand = 508,
    CopyClipboardCommand = 510,
    CopyPortCommand = 511,
    // Menu 3.
    PasteCommand = 700,
    CopyClipboard3Command = 702,
    CopyPort3Command = 703,
    ColourCommand = 707,
    FontCommand = 708,
    BlockStyle3Command = 710,
    SweepStyle3Command = 711,
    ClearCommand = 713,
    RefreshCommand = 714,
    ShowRexxControlCommand = 715,
};

// Asked by the status bar before it shows its menu: does Backspace send DEL?
inline constexpr int QueryBackspaceDeleteMessage = 0x100A;
