/*
 * Turns a "points.face.attributes" string into a Qt font based on the desktop's. The point size is
 * parsed only to be skipped, and the face only decides between the desktop font and a fixed-pitch
 * one.
 */
#include "window/font_names.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QStringList>

#include <array>

namespace winlib {
namespace {

constexpr std::array<const char*, 5> kFixedFaces{"courier", "courier new", "system monospaced", "system vio",
                                                 "monospace"};

// Expects a lower-case face, as the table is in lower case.
bool FixedFace(const QString& face) {
    for (const char* name : kFixedFaces)
        if (face == QLatin1String(name)) return true;
    return false;
}

}  // namespace

QFont FontFromPresParam(const char* pointsDotFace) {
    QStringList parts = QString::fromUtf8(pointsDotFace != nullptr ? pointsDotFace : "").split('.');
    bool sized = false;
    parts.value(0).trimmed().toInt(&sized);
    // "10.Courier.Bold" leaves "Courier" and "Bold", giving a bold fixed font at the desktop's
    // size; a string without a number starts with the face.
    if (sized) parts.removeFirst();
    const QFont desktop = QGuiApplication::font();
    QFont font = desktop;
    if (FixedFace(parts.value(0).trimmed().toLower())) {
        // The platform's fixed font, where it names a fixed-pitch one.
        const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        QStringList families{QStringLiteral("DejaVu Sans Mono")};
        if (QFontInfo(fixed).fixedPitch()) families.prepend(fixed.family());
        font.setFamilies(families);
        font.setStyleHint(QFont::Monospace);
        font.setFixedPitch(true);
    }
    // Starts after the face at index 0; unknown attributes are ignored.
    for (int i = 1; i < parts.size(); ++i) {
        const QString attribute = parts[i].trimmed().toLower();
        if (attribute == "bold") font.setBold(true);
        if (attribute == "italic") font.setItalic(true);
    }
    return font;
}

}  // namespace winlib
