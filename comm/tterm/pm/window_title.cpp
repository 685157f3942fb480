#include "tterm/pm/window_title.h"

#include <QStringDecoder>

#include "charset/cp437.h"

std::optional<QString> TitleFromOsc(std::string_view text) {
    if (text.size() < 2 || (text[0] != '0' && text[0] != '2') || text[1] != ';') return std::nullopt;
    const std::string_view body = text.substr(2);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = utf8.decode(QByteArrayView(body.data(), static_cast<qsizetype>(body.size())));
    if (utf8.hasError()) {
        decoded.clear();
        for (const char c : body) {
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) continue;
            const char32_t u = cp437::ToUnicode(static_cast<unsigned char>(c));
            decoded += QString::fromUcs4(&u, 1);
        }
    }
    QString title;
    for (const QChar c : decoded) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u < 0xA0)) continue;
        if (title.size() >= MaxTitleLength) break;
        title += c;
    }
    return title;
}
