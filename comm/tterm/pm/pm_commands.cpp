// PMTerm's commands: the menus, the accelerators and the status bar's
// buttons; the clipboard; the font and colour settings.
#include "tterm/pm/pm_commands.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>

#include "shared/term_messages.h"
#include "tterm/pm/pc_palette.h"
#include "tterm/pm/pm_term.h"

namespace {

// The position is the colour number: ColourChoice pairs name i with PcColour(i), and ChooseColours
// stores the chosen index in the settings. Moving a name would put it beside another colour's
// swatch.
const char* const kColourNames[16] = {"Black",     "Blue",          "Green",       "Cyan",
                                      "Red",       "Magenta",       "Brown",       "Light grey",
                                      "Dark grey", "Light blue",    "Light green", "Light cyan",
                                      "Light red", "Light magenta", "Yellow",      "White"};

// Text for the line, in UTF-8 as it was copied (Terminal::SendTextToHost
// gives the line its own character set), line ends as the Enter key sends
// them (CR), NULs left out.
std::string LineText(const QString& text) {
    QString line;
    line.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // The CR of a CR LF pair is dropped here and its LF becomes the one CR below, so "a\r\nb"
        // gives "a\rb". A CR or LF on its own also gives one CR.
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') continue;
        if (c == u'\n' || c == u'\r')
            line += u'\r';
        else if (c != u'\0')
            line += c;
    }
    return line.toStdString();
}

// The box belongs to `parent`, which deletes it. Items are added in colour order, so the current
// index can be read back as the colour number.
QComboBox* ColourChoice(unsigned current, QWidget* parent) {
    auto* box = new QComboBox(parent);
    for (unsigned i = 0; i < 16; ++i) {
        QPixmap swatch(16, 16);
        swatch.fill(PcColour(i));
        box->addItem(QIcon(swatch), QString::fromLatin1(kColourNames[i]));
    }
    // The mask keeps the index within the 16 items whatever the settings hold: 17 selects item 1.
    box->setCurrentIndex(static_cast<int>(current & 15));
    return box;
}

// ShowHelp reads these texts as Latin-1, so they must hold no UTF-8 sequences. The help index and
// the general help share the default page.
const char* HelpText(int id) {
    switch (id) {
        case KeysHelpCommand:
            return "Keys go to the line through the terminal's key program, except these:\n\n"
                   "Alt+X  end the session\n"
                   "Alt+I  paste the clipboard to the line (also Shift+Insert, Ctrl+Shift+V)\n"
                   "Alt+M  show the REXX control\n"
                   "Alt+U / Alt+D  upload / download files (the Transfer menu)\n"
                   "Alt+L  the Line menu: a break, DTR, RTS, the modem lines, the speed and "
                   "framing, the dialing directory\n"
                   "Ctrl+Insert  copy the selection to the clipboard (also Ctrl+Shift+C)\n"
                   "Shift+PgUp / Shift+PgDn  page through the scroll-back\n\n"
                   "Drag with the left mouse button to select, double-click for a word; the "
                   "middle button pastes the selection; the mouse wheel scrolls back. When the "
                   "program on the line takes the mouse, hold Shift to select.";
        case UsingHelpCommand:
            return "The buttons of the status bar open the menu, the settings, copy the "
                   "selection and paste the clipboard. The menu's Help items show these pages.";
        default:
            return "The window shows the terminal's screen. Resize it to change the number of "
                   "rows and columns the program on the line sees (10 to 400 of each). "
                   "\"Save Settings\" keeps the font, the colours and Backspace's character "
                   "in your comm.ini (~/.config/kaltrix) under the window's name.";
    }
}

}  // namespace

// Menus, accelerators and buttons have ids of their own for the same action, so several cases
// share one call. An id without a case is ignored.
void PMTerm::Command(int id) {
    switch (id) {
        case ExitCommand:
            return CloseWindow();
        case PasteButtonCommand:
        case PasteCommand:
            return Paste();
        case CopyButtonCommand:
        case CopyClipboardCommand:
        case CopyClipboard3Command:
            return CopyToClipboard();
        case CopyPortCommand:
        case CopyPort3Command:
            return CopyToLine();
        case SaveSettingsCommand:
            return SaveSettings();
        case SettingsCommand:
        case ColourCommand:
            return ChooseColours();
        case FontCommand:
            return ChooseFont();
        case BackspaceDeleteCommand:
            // KeyPressed reads the setting at each Backspace, so the change counts from the next
            // key. SaveSettings is what writes it to the profile.
            settings_.backspaceDelete = !settings_.backspaceDelete;
            return;
        case UploadCommand:
            return AskForProtocols(TRANSFER_UPLOAD);
        case DownloadCommand:
            return AskForProtocols(TRANSFER_DOWNLOAD);
        case CaptureCommand:
            return AskForCapture();
        case BreakCommand:
            return LineControl(LINE_BREAK);
        case ToggleDtrCommand:
            return LineControl(LINE_TOGGLE_DTR);
        case ToggleRtsCommand:
            return LineControl(LINE_TOGGLE_RTS);
        case PulseDtrCommand:
            return LineControl(LINE_PULSE_DTR);
        case ModemLinesCommand:
            return LineControl(LINE_SHOW_STATE);
        case SerialSettingsCommand:
            return ChangeSerialSettings();
        case PhonebookCommand:
            return AskForPhonebook();
        case ShowRexxCommand:
        case ShowRexxControlCommand:
            SendRecord(PipeMessage::Short(TM_SHOW_REXX_CONTROL));
            return;
        case HelpIndexCommand:
        case GeneralHelpCommand:
        case UsingHelpCommand:
        case KeysHelpCommand:
        case AboutCommand:
            return ShowHelp(id);
        case JumpStartCommand:
            return ScrollBackToOldest();
        case JumpEndCommand:
            return LeaveScrollBack();
        case SelectAllCommand:
            return SelectAll();
        case DeselectAllCommand:
            return Deselect();
        case BlockStyleCommand:
        case BlockStyle3Command:
        case SweepStyleCommand:
        case SweepStyle3Command:
            // Either block id gives true and either sweep id false, so choosing the style already
            // set changes nothing in the settings.
            settings_.blockSelect = id == BlockStyleCommand || id == BlockStyle3Command;
            selection_.SetBlock(settings_.blockSelect);
            ShowSelection();
            // The other shape covers other cells between the same two ends, so the text of a
            // selection already made is read again.
            if (selection_.Active()) SelectionMade();
            return;
        case ClearCommand:
            return ClearWindow();
        case RefreshCommand:
            return RedrawWindow();
        default:
            return;
    }
}

void PMTerm::CopyToClipboard() {
    const QString text = SelectedText();
    // With nothing selected the clipboard keeps what it had.
    if (text.isEmpty()) return;
    QApplication::clipboard()->setText(text);
    // Where the desktop has a primary selection the text goes there too, so the middle button
    // pastes the same text.
    if (QApplication::clipboard()->supportsSelection())
        QApplication::clipboard()->setText(text, QClipboard::Selection);
}

// LineText turns the breaks between selected rows into CRs, so the line gets them as if Enter had
// been pressed. The clipboard is not touched.
void PMTerm::CopyToLine() { SendTextToHost(LineText(SelectedText())); }

void PMTerm::Paste() { PasteText(QApplication::clipboard()->text()); }

void PMTerm::PastePrimary() {
    QClipboard* clipboard = QApplication::clipboard();
    if (clipboard->supportsSelection()) PasteText(clipboard->text(QClipboard::Selection));
}

void PMTerm::PasteText(const QString& text) {
    const std::string bytes = LineText(text);
    // This comes before the scroll-back is left, so pasting nothing, or only NULs, keeps the page
    // the user is reading.
    if (bytes.empty()) return;
    // Leaving puts the live screen back and lets held output go on before the line can answer the
    // pasted text.
    if (InScrollBack()) LeaveScrollBack();
    SendTextToHost(bytes);
}

// Brings the view in line with settings_ after a change. The font is set before the window is
// fitted, because the fit depends on the size of the new cells.
void PMTerm::ApplySettings() {
    QFont font(QString::fromStdString(settings_.fontFamily));
    // The hint steers Qt to a typewriter face when the named family is not installed.
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPointSize(settings_.fontSize);
    view_->SetTextFont(font);
    view_->SetNormalColours(normalForeground_, normalBackground_, PcColour(settings_.foreground),
                            PcColour(settings_.background));
    // The screen keeps its rows and columns: the window takes the new cells' size.
    FitWindowToGrid();
}

void PMTerm::ChooseFont() {
    bool chosen = false;
    QFont font = QFontDialog::getFont(&chosen, view_->TextFont(), FrameWindow(), QStringLiteral("Font"),
                                      QFontDialog::MonospacedFonts);
    if (!chosen) return;
    settings_.fontFamily = font.family().toStdString();
    // Qt gives a point size of -1 for a font sized in pixels; the old size is kept then.
    settings_.fontSize = font.pointSize() > 0 ? font.pointSize() : settings_.fontSize;
    ApplySettings();
}

// Colours and Backspace are taken over on OK only. The Font button runs ChooseFont, which applies
// its choice at once, so Cancel here does not take a new font back.
void PMTerm::ChooseColours() {
    QDialog dialog(FrameWindow());
    dialog.setWindowTitle(QStringLiteral("Settings"));
    auto* form = new QFormLayout(&dialog);
    QComboBox* foreground = ColourChoice(settings_.foreground, &dialog);
    QComboBox* background = ColourChoice(settings_.background, &dialog);
    auto* backspace = new QCheckBox(QStringLiteral("Backspace sends DEL"), &dialog);
    backspace->setChecked(settings_.backspaceDelete);
    auto* font = new QPushButton(QStringLiteral("Font..."), &dialog);
    QObject::connect(font, &QPushButton::clicked, &dialog, [this] { ChooseFont(); });
    form->addRow(QStringLiteral("Text colour"), foreground);
    form->addRow(QStringLiteral("Background colour"), background);
    form->addRow(backspace);
    form->addRow(font);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted) return;
    // The widgets are children of `dialog`, which lives until this method returns, so their values
    // can still be read after exec.
    settings_.foreground = static_cast<unsigned>(foreground->currentIndex());
    settings_.background = static_cast<unsigned>(background->currentIndex());
    settings_.backspaceDelete = backspace->isChecked();
    ApplySettings();
}

void PMTerm::SaveSettings() {
    std::string error;
    // Success is silent. Both values go into one arg call, which fills the places in a single
    // pass: a "%2" inside the path would be left as it is.
    if (!settings_.Save(profileName_, windowName_, error))
        QMessageBox::warning(FrameWindow(), QString::fromStdString(windowName_),
                             QStringLiteral("The settings could not be saved in %1: %2")
                                 .arg(QString::fromStdString(PMSettings::SavedIn(profileName_)),
                                      QString::fromStdString(error)));
}

void PMTerm::ShowHelp(int id) {
    const QString title = QString::fromStdString(windowName_);
    if (id == AboutCommand) {
        QMessageBox::about(
            FrameWindow(), title,
            QStringLiteral("Kaltrix for Linux\n%1 terminal (%2)")
                .arg(QString::fromLatin1(GetFrontEndName()), QString::fromLatin1(GetTermName())));
        return;
    }
    QMessageBox::information(FrameWindow(), title, QString::fromLatin1(HelpText(id)));
}

void PMTerm::ClearWindow() {
    // This must come before the clearing: LeaveScrollBack copies the saved rows back into the
    // buffer and would bring the old screen back over a cleared one.
    if (InScrollBack()) LeaveScrollBack();
    ClearScreen();
    // Buffer rows count up from the bottom, so with 25 rows this is row 24, the top one, and the
    // cursor ends at the top left.
    MoveCursor(Total().row - 1, 0);
}

// Gives the display the visible size again before every cell is drawn, so the drawing matches the
// present rows and columns.
void PMTerm::RedrawWindow() {
    display_.Resize(Visible().row, Visible().column);
    DrawAll();
}
