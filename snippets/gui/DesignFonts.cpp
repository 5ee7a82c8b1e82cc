#include "DesignFonts.h"

#include <QFont>
#include <QStringList>

namespace snippets {

void registerDesignFontSubstitutes()
{
    // Liberation Sans has Arial's metrics, the closest match installed here;
    // the others are tried, in order, where it is missing.
    QFont::insertSubstitutions(
        QStringLiteral("MS Sans Serif"),
        {QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"), QStringLiteral("DejaVu Sans")});
}

QFont designFont()
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    return font;
}

} // namespace snippets
