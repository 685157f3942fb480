#include "window/font_names.h"

#include <QStringList>

#include <array>

namespace winlib {
namespace {

struct FaceMapping {
    const char* name;
    QStringList families;
    QFont::StyleHint hint;
};

const std::array<FaceMapping, 12>& Mappings() {
    static const std::array<FaceMapping, 12> mappings{{
        {"courier", {"Nimbus Mono PS", "DejaVu Sans Mono"}, QFont::Courier},
        {"courier new", {"Nimbus Mono PS", "DejaVu Sans Mono"}, QFont::Courier},
        {"helv", {"Nimbus Sans", "DejaVu Sans"}, QFont::Helvetica},
        {"helvetica", {"Nimbus Sans", "DejaVu Sans"}, QFont::Helvetica},
        {"arial", {"Nimbus Sans", "DejaVu Sans"}, QFont::Helvetica},
        {"tms rmn", {"Nimbus Roman", "DejaVu Serif"}, QFont::Times},
        {"times new roman", {"Nimbus Roman", "DejaVu Serif"}, QFont::Times},
        {"times", {"Nimbus Roman", "DejaVu Serif"}, QFont::Times},
        {"system proportional", {"DejaVu Sans"}, QFont::SansSerif},
        {"warpsans", {"DejaVu Sans"}, QFont::SansSerif},
        {"system monospaced", {"DejaVu Sans Mono"}, QFont::Monospace},
        {"system vio", {"DejaVu Sans Mono"}, QFont::Monospace},
    }};
    return mappings;
}

}  // namespace

QFont FontFromPresParam(const char* pointsDotFace) {
    QStringList parts = QString::fromUtf8(pointsDotFace != nullptr ? pointsDotFace : "").split('.');
    bool sized = false;
    int points = parts.value(0).trimmed().toInt(&sized);
    if (sized)
        parts.removeFirst();
    else
        points = 10;
    if (points <= 0 || points > 400) points = 10;

    QFont font;
    font.setPointSize(points);
    QString face = parts.value(0).trimmed();
    for (int i = 1; i < parts.size(); ++i) {
        QString attribute = parts[i].trimmed().toLower();
        if (attribute == "bold") font.setBold(true);
        if (attribute == "italic") font.setItalic(true);
    }
    QString key = face.toLower();
    for (const FaceMapping& mapping : Mappings()) {
        if (key == mapping.name) {
            font.setFamilies(mapping.families);
            font.setStyleHint(mapping.hint);
            if (mapping.hint == QFont::Courier || mapping.hint == QFont::Monospace) font.setFixedPitch(true);
            return font;
        }
    }
    if (!face.isEmpty()) font.setFamily(face);
    return font;
}

}  // namespace winlib
