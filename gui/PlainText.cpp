// SPDX-License-Identifier: MIT
#include "PlainText.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

namespace sitekit::gui {

// Works on its own copy of the text. The replacements rely on their order: first every kind of
// break becomes "\n", then each "\n" becomes CR LF.
QString WithCrLf(QString boxText)
{
    // Without this step an existing CR LF would end up as "\r\r\n".
    boxText.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    boxText.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    boxText.replace(QChar::LineSeparator, QLatin1Char('\n'));
    boxText.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return boxText;
}

namespace {

QMimeData* plainTextData(const QString& text)
{
    auto* data = new QMimeData;
    data->setText(text);
    return data;
}

} // namespace

void CopyPlainText(const QString& text)
{
    QApplication::clipboard()->setMimeData(plainTextData(text));
}

QMimeData* PlainTextBox::createMimeDataFromSelection() const
{
    // selectedText() marks paragraph ends with U+2029, not "\n".
    return plainTextData(WithCrLf(textCursor().selectedText()));
}

} // namespace sitekit::gui
