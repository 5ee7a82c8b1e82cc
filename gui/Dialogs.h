// SPDX-License-Identifier: MIT
#pragma once
// Modal dialogs of both programs, through one small service so that tests
// can give the next answers instead of a user.

#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <QWidget>
#include <string>

#include <exception>
#include <optional>
#include <vector>

namespace sitekit::gui::dialogs {

struct FileFilter {
    QString display; // "PHP Files"
    QString pattern; // "*.php"
};

struct SaveFileOptions {
    QString proposedPath;            // full path or bare name shown at first; may be empty
    std::vector<FileFilter> filters; // the first one is chosen at first
    // Without dot; added to a name typed without extension while the chosen
    // filter names no single extension of its own ("*.txt" names "txt").
    QString defaultSuffix;
    // Asks (confirm) before a file or link of the chosen name is replaced; a
    // no goes back to the dialog. The build flow's script is replaced without
    // a question, as its save dialog always did.
    bool askBeforeReplacing = false;
    QString caption{}; // the dialog's title; empty: the toolkit's own
};

// Quoted outside text (a file name, a key, a value) is cut to this many
// characters, so that a message stays readable whatever a file holds.
inline constexpr qsizetype LongestQuote = 200;
// A whole box's text is cut to this many characters.
inline constexpr qsizetype LongestBoxText = 4000;

// The extension a name typed without one gets with this filter chosen.
QString suffixFor(const SaveFileOptions& options, size_t filter);

// The chosen full path, or nothing when cancelled. Asks before replacing only
// with askBeforeReplacing.
// The dialog opens in the proposed path's folder (the current directory for a
// bare name) when the user may write there, else in the user's home folder.
// Choosing another filter changes the extension of the name in the name box
// to the filter's, and a name without extension gets the chosen filter's
// (suffixFor). The file dialogs tell files apart by name only and
// never read one: in a folder of pseudo-files (/proc) a read may block for
// good.
std::optional<QString> getSaveFileName(QWidget* parent, const SaveFileOptions& options);

// The chosen existing file, or nothing when cancelled.
std::optional<QString> getOpenFileName(QWidget* parent, const QString& caption, const QString& folder,
                                       const std::vector<FileFilter>& filters);

// A modal input box; a cancelled box gives nothing.
std::optional<QString> getText(QWidget* parent, const QString& caption, const QString& prompt,
                               const QString& initial = {});
// The same for a password: what is typed is shown masked. (Scripted, the
// answer comes from the same queue as getText's.)
std::optional<QString> getPassword(QWidget* parent, const QString& caption, const QString& prompt);

// Every box is titled with the application title and shows its text as plain
// text, cut to LongestBoxText characters.

// Error icon, one OK button: for a refused user action and for a failure
// no handler expects (an Error that reached guarded() or the start) alike.
void showError(QWidget* parent, const QString& text);
// The same box with the information icon: something the user should know
// that went well.
void showApplicationNotice(QWidget* parent, const QString& text);

// Hands the address to the user's browser (Services::openInBrowser). When no
// browser can be started ($BROWSER names a program that does not start, or
// xdg-open is missing), an error box says so and what to install or set, and
// the result is false. An address no browser is given says nothing.
bool openInBrowser(QWidget* parent, const std::string& address);

// A question with Yes and No (the default); true for Yes.
bool confirm(QWidget* parent, const QString& question);

// Runs an event handler's body; an exception that escapes it is shown in the
// application's error box and the program goes on.
template <class Body> void guarded(QWidget* parent, Body&& body)
{
    try {
        body();
    } catch (const std::exception& e) {
        showError(parent, QString::fromUtf8(e.what()));
    }
}

namespace testing {

struct ShownBox {
    QString title;
    QString text;
    QMessageBox::Icon icon;
};

// While scripted, no dialog is shown: answers come from the queues (an empty
// queue answers with cancel), message boxes are recorded and a question is
// answered no. A test that answers a question shows the real box
// (RealDialogs).
class Script {
public:
    Script();
    ~Script();
    Script(const Script&) = delete;
    Script& operator=(const Script&) = delete;

    // What the user leaves in the save dialog's name box (relative names
    // land in the folder the dialog opens in), or nothing for cancel, and
    // the filter chosen (its index in SaveFileOptions::filters).
    void nextSaveFileName(std::optional<QString> typed, size_t filter = 0);
    void nextText(std::optional<QString> text);
    // The file chosen in the next open dialog, or nothing for cancel.
    void nextOpenFileName(std::optional<QString> path);

    std::vector<ShownBox> boxes;
    std::vector<SaveFileOptions> saveDialogs; // the options each save dialog was opened with
    std::vector<QString> inputCaptions;       // "caption|prompt" of each input box

    struct SaveAnswer {
        std::optional<QString> typed;
        size_t filter = 0;
    };
    std::vector<SaveAnswer> saveAnswers;
    std::vector<std::optional<QString>> textAnswers;
    std::vector<std::optional<QString>> openAnswers;
    std::vector<QString> openCaptions; // the caption of each open dialog
};

// While one lives, the real dialogs are shown even under a Script, so that
// a test can answer them as a user does.
class RealDialogs {
public:
    RealDialogs();
    ~RealDialogs();
    RealDialogs(const RealDialogs&) = delete;
    RealDialogs& operator=(const RealDialogs&) = delete;

private:
    Script* paused_;
};

} // namespace testing

} // namespace sitekit::gui::dialogs
