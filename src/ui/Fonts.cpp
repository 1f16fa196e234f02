/*
 * Builds fonts under the single name "宋体"; Qt tries the substitutes in the order listed when that
 * family is missing, and the pixel size applies to whichever it finds.
 */
#include "ui/Fonts.h"

#include <QStringList>

namespace linkbar::ui {

void installFontSubstitutions()
{
    QFont::insertSubstitutions(QStringLiteral("宋体"),
                               {QStringLiteral("SimSun"), QStringLiteral("WenQuanYi Micro Hei"),
                                QStringLiteral("Noto Sans CJK SC"),
                                QStringLiteral("Droid Sans Fallback")});
}

QFont songTi(int pixelHeight)
{
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(pixelHeight);
    return font;
}

} // namespace linkbar::ui
