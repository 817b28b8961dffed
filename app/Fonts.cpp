/*
 * Builds a fresh QFont whose family list Qt tries in order, so text can fall through to a Japanese
 * fallback face when the requested one is not installed.
 */
#include "app/Fonts.h"

#include <QStringList>

namespace velmira {

QFont japaneseFont(const QString& face) {
    QFont font;
    font.setFamilies({face, QStringLiteral("IPAGothic"), QStringLiteral("IPAPGothic"),
                      QStringLiteral("Noto Sans CJK JP"), QStringLiteral("Noto Sans Mono CJK JP"),
                      QStringLiteral("VL Gothic"), QStringLiteral("TakaoGothic")});
    font.setPointSizeF(8.25);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    return font;
}

}  // namespace velmira
