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
    if (IsUtf8(codeset)) return;
    iconv_t converter = iconv_open(codeset.c_str(), "UTF-8");
    if (converter != reinterpret_cast<iconv_t>(-1)) iconv_ = converter;
}

LocaleText::~LocaleText() {
    if (iconv_) iconv_close(static_cast<iconv_t>(iconv_));
}

std::string LocaleText::FromUtf8(const std::string& utf8) {
    if (!iconv_) return utf8;
    std::string out;
    const std::u32string characters = cp437::DecodeUtf8(utf8);
    for (char32_t c : characters) {
        char in[4], converted[16];
        std::size_t inLeft = cp437::EncodeUtf8(c, in), outLeft = sizeof converted;
        char *from = in, *to = converted;
        iconv(static_cast<iconv_t>(iconv_), nullptr, nullptr, nullptr, nullptr);
        if (iconv(static_cast<iconv_t>(iconv_), &from, &inLeft, &to, &outLeft) == static_cast<std::size_t>(-1))
            out += '?';
        else
            out.append(converted, static_cast<std::size_t>(to - converted));
    }
    return out;
}

TextWriter::TextWriter(const CaptureSetup& setup, CaptureFile& file, bool stamped)
    : setup_(setup),
      file_(file),
      stamped_(stamped),
      screen_(CaptureScreen::Make(setup.terminalType, setup.rows, setup.columns)),
      started_(screen_->Rows()),
      now_(setup.wallStart) {
    screen_->onLeaving = [this](unsigned row) {
        NoteChanges();
        WriteRow(row);
    };
    screen_->onScrolled = [this](unsigned lines) {
        // The rows' times move up with them; the new rows at the bottom are blank.
        std::rotate(started_.begin(), started_.end() - std::min<std::size_t>(lines, started_.size()), started_.end());
        std::fill_n(started_.begin(), std::min<std::size_t>(lines, started_.size()), std::nullopt);
        for (Notice& notice : notices_) notice.row += lines;
    };
}

TextWriter::WallTime TextWriter::Wall(std::chrono::steady_clock::time_point at) const {
    return setup_.wallStart + std::chrono::duration_cast<std::chrono::system_clock::duration>(at - setup_.start);
}

void TextWriter::Take(const CaptureItem& item) {
    now_ = Wall(item.at);
    switch (item.kind) {
        case CaptureItem::Kind::Shown:
            screen_->Feed(item.bytes);
            NoteChanges();
            break;
        case CaptureItem::Kind::Resize:
            NoteChanges();
            for (const Notice& notice : notices_) WriteLine(notice.text, notice.at);
            notices_.clear();
            screen_->Resize(item.rows, item.columns);
            started_.assign(screen_->Rows(), std::nullopt);
            screen_->TakeChanges([](unsigned) {});
            break;
        case CaptureItem::Kind::Transfer:
            notices_.push_back({screen_->CursorRow(), "[file transfer with " + item.bytes + ": its bytes are not in this capture]", now_});
            break;
        case CaptureItem::Kind::Received:
        case CaptureItem::Kind::Sent:
            break;
    }
}

void TextWriter::Finish() {
    NoteChanges();
    unsigned lowest = screen_->Rows();
    for (unsigned r = 0; r < screen_->Rows() && lowest == screen_->Rows(); ++r)
        if (!Blank(r)) lowest = r;
    for (const Notice& notice : notices_) lowest = std::min(lowest, notice.row);
    for (unsigned r = screen_->Rows(); r-- > lowest;) WriteRow(r);
}

// A row written since it was blank starts its line now; a row made blank
// again starts over.
void TextWriter::NoteChanges() {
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
    for (unsigned c = 0; cells && c < screen_->Columns(); ++c)
        if (cells[c].character != ' ' && cells[c].character != '\0') return false;
    return true;
}

void TextWriter::WriteRow(unsigned row) {
    const Character* cells = screen_->Line(row);
    if (!cells) return;
    unsigned length = screen_->Columns();
    while (length > 0 && (cells[length - 1].character == ' ' || cells[length - 1].character == '\0')) --length;
    std::string utf8;
    char encoded[4];
    for (unsigned c = 0; c < length; ++c)
        utf8.append(encoded, cp437::EncodeUtf8(cp437::ToUnicode(static_cast<unsigned char>(cells[c].character)), encoded));
    WriteLine(utf8, row < started_.size() && started_[row] ? *started_[row] : now_);
    for (auto it = notices_.begin(); it != notices_.end();) {
        if (it->row != row) {
            ++it;
            continue;
        }
        WriteLine(it->text, it->at);
        it = notices_.erase(it);
    }
}

void TextWriter::WriteLine(const std::string& utf8, WallTime started) {
    line_.clear();
    if (stamped_) {
        started = std::max(started, lastStamp_);
        lastStamp_ = started;
        const std::time_t seconds = std::chrono::system_clock::to_time_t(started);
        const long long millis =
            std::chrono::duration_cast<std::chrono::milliseconds>(started.time_since_epoch()).count() % 1000;
        std::tm local{};
        localtime_r(&seconds, &local);
        char stamp[48];
        std::size_t n = std::strftime(stamp, sizeof stamp, "[%Y-%m-%d %H:%M:%S", &local);
        std::snprintf(stamp + n, sizeof stamp - n, ".%03lld] ", millis < 0 ? millis + 1000 : millis);
        line_ = stamp;
    }
    line_ += locale_.FromUtf8(utf8);
    line_ += '\n';
    file_.Put(line_);
}

}  // namespace host
