// SPDX-License-Identifier: MIT
#include "Dialogs.h"

#include "text/QtText.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QInputDialog>
#include <QMimeDatabase>
#include <QRegularExpression>

#include "platform/Paths.h"
#include "platform/ProgramInfo.h"
#include "platform/Services.h"

#include <cstdlib>
#include <utility>

namespace sitekit::gui::dialogs {

using platform::isBrowserAddress;
using platform::services;
using platform::succeeded;
using sitekit::text::cutText;
using sitekit::text::toQString;

namespace {

testing::Script*& script()
{
    static testing::Script* s = nullptr;
    return s;
}

QString withDefaultSuffix(const QString& path, const QString& suffix)
{
    if (suffix.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    return path + "." + suffix;
}

QString applicationTitle()
{
    QString title = QApplication::applicationDisplayName();
    if (title.isEmpty())
        title = QApplication::applicationName();
    return title;
}

// Boxes quote files, settings and server output: whatever that text holds,
// it is shown as the characters it is (never as markup, which could load
// pictures or links), and never so much of it that the box cannot be laid
// out in time.
QMessageBox::StandardButton showBox(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                                    QMessageBox::StandardButtons buttons, QMessageBox::StandardButton preferred)
{
    const QString shown = cutText(text, LongestBoxText);
    if (auto* s = script()) {
        s->boxes.push_back({applicationTitle(), shown, icon});
        return icon == QMessageBox::Question ? QMessageBox::No : QMessageBox::Ok;
    }
    QMessageBox box(icon, applicationTitle(), shown, buttons, parent);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(preferred);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

// Qt's own provider reads the start of every file it lists to learn its
// type; a pseudo-file such as /proc/kmsg blocks that read, and with it the
// window, for good. This one goes by the name alone and never opens a file.
class NameOnlyIconProvider : public QFileIconProvider {
public:
    QIcon icon(const QFileInfo& info) const override
    {
        if (info.isDir())
            return QFileIconProvider::icon(info.isRoot() ? Drive : Folder);
        return QIcon::fromTheme(typeByName(info).iconName(), QFileIconProvider::icon(File));
    }

    QString type(const QFileInfo& info) const override
    {
        if (!info.isFile())
            return QFileIconProvider::type(info); // folders and links: no file is read
        const QMimeType mime = typeByName(info);
        return mime.comment().isEmpty() ? mime.name() : mime.comment();
    }

private:
    QMimeType typeByName(const QFileInfo& info) const
    {
        return mimeTypes_.mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
    }

    QMimeDatabase mimeTypes_;
};

// Every file dialog lists its folders through the provider above; it must
// outlive the dialog.
void listByNameOnly(QFileDialog& dialog, NameOnlyIconProvider& icons)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setIconProvider(&icons);
    dialog.setOption(QFileDialog::DontUseCustomDirectoryIcons, true);
}

QString filterText(const FileFilter& filter)
{
    return filter.display.contains('(') ? filter.display : filter.display + " (" + filter.pattern + ")";
}

// An installed program's folder (/usr/bin, ~/.local/bin) is no place to
// offer for saving, even to a user who may write there.
QString startFolder(const SaveFileOptions& options)
{
    const QFileInfo proposed(options.proposedPath);
    if (!proposed.isAbsolute() && platform::isInstalledProgram())
        return QDir::homePath();
    const QString folder = proposed.isAbsolute() ? proposed.absolutePath() : QDir::currentPath();
    if (platform::services().mayWrite(QFile::encodeName(folder).toStdString()))
        return folder;
    return QDir::homePath();
}

// Workaround: QFileDialog's own question before replacing a file shows the
// file's name as markup, so the dialog is told not to ask (DontConfirmOverwrite)
// and this question goes through the boxes above, as plain text.
bool mayReplace(QWidget* parent, const SaveFileOptions& options, const QString& path)
{
    if (!options.askBeforeReplacing)
        return true;
    const QFileInfo chosen(path);
    if (!chosen.exists() && !chosen.isSymLink())
        return true;
    return confirm(parent,
                   QCoreApplication::translate("sitekit::gui::dialogs",
                                               "\u201c%1\u201d already exists in \u201c%2\u201d.\n\nReplace it?")
                       .arg(cutText(chosen.fileName(), LongestQuote),
                            cutText(QDir::toNativeSeparators(chosen.absolutePath()), LongestQuote)));
}

// The first scripted answer, taken from the queue; an empty queue cancels.
std::optional<QString> takeAnswer(std::vector<std::optional<QString>>& queue)
{
    if (queue.empty())
        return std::nullopt;
    const bool given = queue.front().has_value();
    const QString text = given ? *queue.front() : QString();
    queue.erase(queue.begin());
    if (!given)
        return std::nullopt;
    return text;
}

} // namespace

QString suffixFor(const SaveFileOptions& options, size_t filter)
{
    static const QRegularExpression oneExtension(QStringLiteral("^\\*\\.([^*?\\[\\] .]+)$"));
    if (filter < options.filters.size()) {
        const auto match = oneExtension.match(options.filters[filter].pattern);
        if (match.hasMatch())
            return match.captured(1);
    }
    return options.defaultSuffix;
}

std::optional<QString> getSaveFileName(QWidget* parent, const SaveFileOptions& options)
{
    if (auto* s = script()) {
        s->saveDialogs.push_back(options);
        if (s->saveAnswers.empty())
            return std::nullopt;
        const auto answer = s->saveAnswers.front();
        s->saveAnswers.erase(s->saveAnswers.begin());
        if (!answer.typed || answer.typed->isEmpty())
            return std::nullopt;
        QString path = *answer.typed;
        if (QFileInfo(path).isRelative())
            path = QDir(startFolder(options)).absoluteFilePath(path);
        path = withDefaultSuffix(path, suffixFor(options, answer.filter));
        if (!mayReplace(parent, options, path))
            return std::nullopt;
        return path;
    }

    NameOnlyIconProvider icons;
    QFileDialog dialog(parent);
    if (!options.caption.isEmpty())
        dialog.setWindowTitle(options.caption);
    listByNameOnly(dialog, icons);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    QStringList filters;
    for (const auto& f : options.filters)
        filters << filterText(f);
    dialog.setNameFilters(filters);
    dialog.setDefaultSuffix(suffixFor(options, 0));
    dialog.setDirectory(startFolder(options));
    if (!options.proposedPath.isEmpty())
        dialog.selectFile(QFileInfo(options.proposedPath).fileName());

    // The dialog itself gives a name in the box the extension of a filter
    // the user picks; a name typed without one gets it from here.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString& chosen) {
        dialog.setDefaultSuffix(suffixFor(options, static_cast<size_t>(filters.indexOf(chosen))));
    });

    // Declining to replace a file goes back to the dialog, as it was left.
    for (;;) {
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        const auto chosenFilter = static_cast<size_t>(filters.indexOf(dialog.selectedNameFilter()));
        const QString path = withDefaultSuffix(dialog.selectedFiles().first(), suffixFor(options, chosenFilter));
        if (mayReplace(&dialog, options, path))
            return path;
    }
}

std::optional<QString> getOpenFileName(QWidget* parent, const QString& caption, const QString& folder,
                                       const std::vector<FileFilter>& filters)
{
    if (auto* s = script()) {
        s->openCaptions.push_back(caption);
        return takeAnswer(s->openAnswers);
    }
    QStringList patterns;
    for (const auto& f : filters)
        patterns << filterText(f);
    NameOnlyIconProvider icons;
    QFileDialog dialog(parent, caption);
    listByNameOnly(dialog, icons);
    if (!folder.isEmpty())
        dialog.setDirectory(folder);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(patterns);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first();
}

std::optional<QString> getText(QWidget* parent, const QString& caption, const QString& prompt, const QString& initial)
{
    if (auto* s = script()) {
        s->inputCaptions.push_back(caption + "|" + prompt);
        return takeAnswer(s->textAnswers);
    }
    bool ok = false;
    QString text = QInputDialog::getText(parent, caption, prompt, QLineEdit::Normal, initial, &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

std::optional<QString> getPassword(QWidget* parent, const QString& caption, const QString& prompt)
{
    if (auto* s = script()) {
        s->inputCaptions.push_back(caption + "|" + prompt);
        return takeAnswer(s->textAnswers);
    }
    bool ok = false;
    QString text = QInputDialog::getText(parent, caption, prompt, QLineEdit::Password, {}, &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

void showError(QWidget* parent, const QString& text)
{
    showBox(parent, QMessageBox::Critical, text, QMessageBox::Ok, QMessageBox::Ok);
}

void showApplicationNotice(QWidget* parent, const QString& text)
{
    showBox(parent, QMessageBox::Information, text, QMessageBox::Ok, QMessageBox::Ok);
}

bool openInBrowser(QWidget* parent, const std::string& address)
{
    if (succeeded([&] { services().openInBrowser(address); }))
        return true;
    if (!isBrowserAddress(address))
        return false; // refused, not a browser that failed
    const QString shown = cutText(toQString(address), LongestQuote);
    std::string browser;
    if (const char* named = std::getenv("BROWSER"); named && *named)
        browser = std::string(named).substr(0, std::string(named).find(':'));
    if (browser.empty())
        showError(parent,
                  QCoreApplication::translate("sitekit::gui::dialogs",
                                              "No browser could be started to show \"%1\": that needs the "
                                              "program xdg-open. Install the package xdg-utils and a web "
                                              "browser, or set the environment variable BROWSER to your "
                                              "browser's program.")
                      .arg(shown));
    else
        showError(parent,
                  QCoreApplication::translate("sitekit::gui::dialogs",
                                              "No browser could be started to show \"%1\": the program "
                                              "\"%2\" that the environment variable BROWSER names does not "
                                              "start. Set BROWSER to your browser's program, or unset it to "
                                              "use xdg-open (package xdg-utils).")
                      .arg(shown, cutText(toQString(browser), LongestQuote)));
    return false;
}

bool confirm(QWidget* parent, const QString& question)
{
    return showBox(parent, QMessageBox::Question, question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes;
}

namespace testing {

Script::Script()
{
    script() = this;
}
Script::~Script()
{
    script() = nullptr;
}
void Script::nextSaveFileName(std::optional<QString> typed, size_t filter)
{
    saveAnswers.push_back({std::move(typed), filter});
}
void Script::nextText(std::optional<QString> text)
{
    textAnswers.push_back(std::move(text));
}
void Script::nextOpenFileName(std::optional<QString> path)
{
    openAnswers.push_back(std::move(path));
}

RealDialogs::RealDialogs() : paused_(std::exchange(script(), nullptr))
{
}
RealDialogs::~RealDialogs()
{
    script() = paused_;
}

} // namespace testing

} // namespace sitekit::gui::dialogs
