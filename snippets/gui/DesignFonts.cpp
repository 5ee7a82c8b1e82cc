// SPDX-License-Identifier: MIT
#include "DesignFonts.h"

#include <QFont>
#include <QStringList>
#include <QVariant>
#include <QWidget>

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

void applyDesignPixelSizes(QWidget& root)
{
    // Set as the controls' own fonts, not as style sheets: a control with a
    // style sheet is made, shown and painted through the much slower
    // style-sheet style.
    for (QWidget* control : root.findChildren<QWidget*>()) {
        const QVariant pixels = control->property("pixelSize");
        if (!pixels.isValid())
            continue;
        QFont font = control->font();
        font.setPixelSize(pixels.toInt());
        control->setFont(font);
    }
}

} // namespace snippets
