// SPDX-License-Identifier: MIT
#pragma once
// Answers the real modal dialogs of a test as a user would: each dialog that
// opens gets the next answer; one that opens with no answer left is
// cancelled and counted, so that no test waits for a user.

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <optional>

namespace contactform::testing {

// What a message box showed.
struct SeenBox {
    QString title;
    QString text;
    Qt::TextFormat format = Qt::AutoText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool shownAsMarkup = false; // its label lays the text out as rich text
};

class ModalAnswers {
public:
    using Answer = std::function<void(QWidget&)>;

    ModalAnswers()
    {
        poll_.setInterval(10);
        QObject::connect(&poll_, &QTimer::timeout, [this] { answerOpenDialog(); });
        poll_.start();
    }

    void then(Answer answer) { answers_.push_back(std::move(answer)); }

    // A message box answered with the button; what it showed goes to `boxes`.
    void thenBox(QMessageBox::StandardButton button = QMessageBox::Ok)
    {
        then([this, button](QWidget& dialog) {
            auto* box = qobject_cast<QMessageBox*>(&dialog);
            ASSERT_NE(box, nullptr) << dialog.metaObject()->className();
            auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            boxes.push_back({box->windowTitle(), box->text(), box->textFormat(), box->icon(),
                             label && label->textFormat() != Qt::PlainText
                                 && (label->textFormat() == Qt::RichText || Qt::mightBeRichText(label->text()))});
            box->button(button)->click();
        });
    }

    // A file dialog: the name typed into its name box and accepted, or
    // (nothing) cancelled; its title goes to `fileDialogTitles`.
    void thenFile(std::optional<QString> typed)
    {
        then([this, typed](QWidget& dialog) {
            auto* files = qobject_cast<QFileDialog*>(&dialog);
            ASSERT_NE(files, nullptr) << dialog.metaObject()->className();
            fileDialogTitles.push_back(files->windowTitle());
            if (!typed) {
                files->reject();
                return;
            }
            auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            // As a user picks a file: the dialog goes to its folder and lets
            // go of the one it had chosen.
            files->selectFile(*typed);
            // Workaround: QFileDialog::selectFile leaves a name box that has
            // the keyboard focus alone, and whether it has it yet depends on
            // when the window was made active; so the name is typed into the
            // box as well.
            name->setText(*typed);
            QTest::keyClick(name, Qt::Key_Return);
            // A dialog still busy listing its folder may let the key pass.
            if (files->isVisible())
                QMetaObject::invokeMethod(files, "accept");
        });
    }

    bool allAnswered() const { return answers_.empty(); }

    std::vector<SeenBox> boxes;
    std::vector<QString> fileDialogTitles;
    int unexpected = 0;

private:
    void answerOpenDialog()
    {
        QWidget* dialog = QApplication::activeModalWidget();
        // A dialog shown again (a file dialog after "do not replace") comes
        // after another one, so it counts as new.
        if (!dialog || !dialog->isVisible() || dialog == last_)
            return;
        last_ = dialog;
        if (answers_.empty()) {
            ++unexpected;
            ADD_FAILURE() << "unexpected dialog " << dialog->metaObject()->className() << " "
                          << dialog->windowTitle().toStdString() << " "
                          << (qobject_cast<QMessageBox*>(dialog)
                                  ? qobject_cast<QMessageBox*>(dialog)->text().toStdString()
                                  : std::string());
            if (auto* d = qobject_cast<QDialog*>(dialog))
                d->reject();
            return;
        }
        Answer answer = std::move(answers_.front());
        answers_.pop_front();
        QPointer<QWidget> answered = dialog;
        answer(*dialog);
        // An answer closes its dialog at once; one still open would wait for
        // a user for good, since a dialog is answered only once.
        if (answered && answered->isVisible()) {
            ADD_FAILURE() << "dialog still open after its answer: " << answered->metaObject()->className() << " "
                          << answered->windowTitle().toStdString();
            if (auto* d = qobject_cast<QDialog*>(answered.data()))
                d->reject();
        }
    }
    QTimer poll_;
    std::deque<Answer> answers_;
    QPointer<QWidget> last_;
};

} // namespace contactform::testing
