// SPDX-License-Identifier: MIT
#pragma once
// Text taken out of the programs' text boxes, as both programs hand it on:
// line breaks as CR LF, the way their files hold them, and plain text only
// on the clipboard, so that a paste lands as code, never as formatted text.

#include <QPlainTextEdit>
#include <QString>

namespace sitekit::gui {

// A text box's text (its paragraph and line separators, or "\n") with every
// line break as CR LF; every other character stays as it is.
QString WithCrLf(QString boxText);

// Puts the text on the clipboard as text/plain and nothing else.
void CopyPlainText(const QString& text);

// The code boxes of both programs: whatever copies or drags a selection out
// of them (Ctrl+C, the context menu) gives it as plain text with CR LF.
class PlainTextBox : public QPlainTextEdit {
    Q_OBJECT
public:
    using QPlainTextEdit::QPlainTextEdit;

protected:
    QMimeData* createMimeDataFromSelection() const override;
};

} // namespace sitekit::gui
