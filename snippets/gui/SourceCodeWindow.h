// SPDX-License-Identifier: MIT
#pragma once
// Ombrisk's source code window (Form4): the editable text of the last snippet,
// which the user selects, copies, saves to a file or closes. The snippet
// builder window puts each generated snippet here and writes the preview
// file from here.

#include "text/LineList.h"

#include <QString>
#include <QWidget>

#include <memory>
#include <string>

namespace snippets {

namespace Ui {
class TForm4;
}

class TForm4 : public QWidget {
    Q_OBJECT
public:
    // Created hidden, with an empty text; placed as designed, not centred.
    explicit TForm4(QWidget* parent = nullptr);
    ~TForm4() override;

    // Empties the text box and appends each line followed by a line break,
    // so that the box holds exactly these lines.
    void SetLines(const sitekit::text::LineList& lines);
    // Empties the text box.
    void Clear();
    // The whole text as the box holds it, each line break as CR LF, nothing
    // added at the end: what a file written from the box contains.
    std::string TextBytes() const;
    // Writes TextBytes to a file, replacing it; throws platform::Error.
    void WriteTextToFile(const std::string& path) const;
    // Shows the window non-modally and brings it to the front.
    void ShowNonModal();

private:
    void xpButton1Click();
    void xpButton2Click();
    void xpButton3Click();
    void xpButton4Click();

    std::unique_ptr<Ui::TForm4> ui;
    QString lastSavePath_; // SaveDialog1 proposes it again for the rest of the run
};

} // namespace snippets
