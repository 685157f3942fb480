/*
 * Turns what the terminal was shown into lines of plain text by running it through a screen and
 * writing a row only when it leaves that screen or when the capture finishes, so text overwritten
 * before then is not in the file. Rows are counted from the bottom, and started_ and notices_ move
 * along with them when the screen scrolls. Characters go out in the codeset of the user's locale.
 * In a stamped capture each line also begins with a time, normally that at which its row stopped
 * being blank.
 */
#include "host/record/text_writer.h"

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <ctime>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include "charset/cp437.h"
#include "tterm/emulation/terminal.h"

namespace host {

namespace {

std::string UserCodeset() {
    locale_t user = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
    // With no usable locale the answer is plain ASCII under its formal name.
    if (user == static_cast<locale_t>(nullptr)) return "ANSI_X3.4-1968";
    std::string codeset = nl_langinfo_l(CODESET, user);
    freelocale(user);
    return codeset;
}

bool IsUtf8(std::string codeset) {
    for (char& c : codeset) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return codeset == "utf-8" || codeset == "utf8";
}

}  // namespace

LocaleText::LocaleText() : LocaleText(UserCodeset()) {}

LocaleText::LocaleText(std::string codeset) {
    if (!IsUtf8(codeset)) {
        // iconv_ stays null for a UTF-8 locale and also when no converter exists, and Character()
        // then gives UTF-8.
        iconv_t converter = iconv_open(codeset.c_str(), "UTF-8");
        if (converter != reinterpret_cast<iconv_t>(-1)) iconv_ = converter;
    }
    // Must come after the converter is set up, since Character() uses it.
    for (unsigned c = 0; c < cells_.size(); ++c) cells_[c] = Character(cp437::ToUnicode(static_cast<unsigned char>(c)));
}

LocaleText::~LocaleText() {
    if (iconv_) iconv_close(static_cast<iconv_t>(iconv_));
}

std::string LocaleText::Character(char32_t c) {
    char in[4], converted[16];
    std::size_t inLeft = cp437::EncodeUtf8(c, in), outLeft = sizeof converted;
    if (!iconv_) return std::string(in, inLeft);
    if (c < 0x80) return std::string(1, static_cast<char>(c));
    char *from = in, *to = converted;
    // Puts the converter back in its initial state, so a failed or unfinished character before
    // cannot affect this one.
    iconv(static_cast<iconv_t>(iconv_), nullptr, nullptr, nullptr, nullptr);
    if (iconv(static_cast<iconv_t>(iconv_), &from, &inLeft, &to, &outLeft) == static_cast<std::size_t>(-1))
        return "?";
    return std::string(converted, static_cast<std::size_t>(to - converted));
}

std::string LocaleText::FromUtf8(const std::string& utf8) {
    if (!iconv_) return utf8;
    std::string out;
    for (char32_t c : cp437::DecodeUtf8(utf8)) out += Character(c);
    return out;
}

TextWriter::TextWriter(const CaptureSetup& setup, CaptureFile& file, bool stamped)
    : setup_(setup),
      file_(file),
      stamped_(stamped),
      screen_(CaptureScreen::Make(setup.terminalType, setup.rows, setup.columns)),
      started_(screen_->Rows()),
      now_(setup.wallStart) {
    // A row written in this read and not yet noted started now, as NoteChanges() would say.
    screen_->onLeaving = [this](unsigned row) { WriteRow(row); };
    screen_->onScrolled = [this](unsigned lines) {
        // The rows' times move up with them; the new rows at the bottom are blank.
        std::rotate(started_.begin(), started_.end() - std::min<std::size_t>(lines, started_.size()), started_.end());
        // Row 0 is the bottom: with five rows and 2 lines scrolled, times a b c d e become none
        // none a b c, and a full scroll clears all.
        std::fill_n(started_.begin(), std::min<std::size_t>(lines, started_.size()), std::nullopt);
        for (Notice& notice : notices_) notice.row += lines;
    };
}

TextWriter::WallTime TextWriter::Wall(std::chrono::steady_clock::time_point at) const {
    return setup_.wallStart + std::chrono::duration_cast<std::chrono::system_clock::duration>(at - setup_.start);
}

void TextWriter::Take(const CaptureItem& item) {
    // Set before the feed, because a row may leave the screen while the bytes are read in and then
    // takes this time if it has none.
    now_ = Wall(item.at);
    switch (item.kind) {
        case CaptureItem::Kind::Shown:
            screen_->Feed(item.bytes);
            NoteChanges();
            break;
        case CaptureItem::Kind::Resize:
            NoteChanges();
            // Notices go out now because their row numbers belong to the old size.
            for (const Notice& notice : notices_) WriteLine(notice.text, notice.at);
            notices_.clear();
            screen_->Resize(item.rows, item.columns);
            started_.assign(screen_->Rows(), std::nullopt);
            // Throws away the changes gathered so far, so that the resize itself gives no row a
            // start time.
            screen_->TakeChanges([](unsigned) {});
            break;
        case CaptureItem::Kind::Transfer:
            notices_.push_back({screen_->CursorRow(),
                                locale_.FromUtf8("[file transfer with " + item.bytes + ": its bytes are not in this capture]"),
                                now_});
            break;
        case CaptureItem::Kind::Received:
        case CaptureItem::Kind::Sent:
            break;
    }
}

void TextWriter::Finish() {
    NoteChanges();
    unsigned lowest = screen_->Rows();
    // Looks up from the bottom for the first row with text; on an empty screen lowest stays at
    // Rows() and, without notices, nothing is written.
    for (unsigned r = 0; r < screen_->Rows() && lowest == screen_->Rows(); ++r)
        if (!Blank(r)) lowest = r;
    for (const Notice& notice : notices_) lowest = std::min(lowest, notice.row);
    // Goes from top to bottom: with 24 rows and lowest at 22, rows 23 and 22 are written.
    for (unsigned r = screen_->Rows(); r-- > lowest;) WriteRow(r);
}

// A row written since it was blank starts its line now; a row made blank
// again starts over.
void TextWriter::NoteChanges() {
    if (!stamped_) return;
    screen_->TakeChanges([this](unsigned row) {
        if (row >= started_.size()) return;
        if (Blank(row))
            started_[row].reset();
        else if (!started_[row])
            started_[row] = now_;
    });
}

bool TextWriter::Blank(unsigned row) const {
    const Character* cells = screen_->Line(row);
    // A row the screen gives no cells for counts as blank, and so do cells holding zero.
    for (unsigned c = 0; cells && c < screen_->Columns(); ++c)
        if (cells[c].character != ' ' && cells[c].character != '\0') return false;
    return true;
}

// Trailing blanks are cut, but a blank row still gives an empty line; notices tied to the row
// follow it and are then forgotten.
void TextWriter::WriteRow(unsigned row) {
    const Character* cells = screen_->Line(row);
    if (!cells) return;
    unsigned length = screen_->Columns();
    while (length > 0 && (cells[length - 1].character == ' ' || cells[length - 1].character == '\0')) --length;
    std::string text;
    for (unsigned c = 0; c < length; ++c) text += locale_.Cell(static_cast<unsigned char>(cells[c].character));
    WriteLine(text, row < started_.size() && started_[row] ? *started_[row] : now_);
    for (auto it = notices_.begin(); it != notices_.end();) {
        if (it->row != row) {
            ++it;
            continue;
        }
        WriteLine(it->text, it->at);
        it = notices_.erase(it);
    }
}

void TextWriter::WriteLine(const std::string& text, WallTime started) {
    line_.clear();
    if (stamped_) {
        // Rows need not have started in the order they are written, so a time earlier than the
        // last line's is raised to it: after 10:00:09, a row started at 10:00:05 gets 10:00:09.
        started = std::max(started, lastStamp_);
        lastStamp_ = started;
        const long long millis = std::chrono::duration_cast<std::chrono::milliseconds>(started.time_since_epoch()).count();
        const long long seconds = millis / 1000;
        // The date and time change once a second; a line's milliseconds change with it.
        if (seconds != stampSecond_) {
            stampSecond_ = seconds;
            const std::time_t t = static_cast<std::time_t>(seconds);
            std::tm local{};
            localtime_r(&t, &local);
            char text[32];
            stampText_.assign(text, std::strftime(text, sizeof text, "[%Y-%m-%d %H:%M:%S", &local));
        }
        char fraction[16];
        // A time of 61005 milliseconds gives second 61 and the fraction .005.
        std::snprintf(fraction, sizeof fraction, ".%03lld] ", millis % 1000);
        line_ = stampText_;
        line_ += fraction;
    }
    line_ += text;
    line_ += '\n';
    file_.Put(line_);
}

}  // namespace host
