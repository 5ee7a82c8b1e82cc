#include "Dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>

#include "Services.h"

namespace platform::dialogs {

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

void showBox(QWidget* parent, const QString& title, const QString& text)
{
    if (auto* s = script()) {
        s->boxes.push_back({title, text, QMessageBox::Critical});
        return;
    }
    QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok, parent);
    box.exec();
}

// An installed program's folder (/usr/bin) is no place to offer for saving:
// the user could not write there anyway.
QString startFolder(const SaveFileOptions& options)
{
    const QFileInfo proposed(options.proposedPath);
    const QString folder = proposed.isAbsolute() ? proposed.absolutePath() : QDir::currentPath();
    if (platform::services().mayWrite(QFile::encodeName(folder).toStdString()))
        return folder;
    return QDir::homePath();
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

std::optional<QString> getSaveFileName(QWidget* parent, const SaveFileOptions& options)
{
    if (auto* s = script()) {
        s->saveDialogs.push_back(options);
        if (s->saveAnswers.empty())
            return std::nullopt;
        auto typed = s->saveAnswers.front();
        s->saveAnswers.erase(s->saveAnswers.begin());
        if (!typed || typed->isEmpty())
            return std::nullopt;
        QString path = *typed;
        if (QFileInfo(path).isRelative())
            path = QDir(startFolder(options)).absoluteFilePath(path);
        return withDefaultSuffix(path, options.defaultSuffix);
    }

    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    QStringList filters;
    for (const auto& f : options.filters)
        filters << (f.display.contains('(') ? f.display : f.display + " (" + f.pattern + ")");
    dialog.setNameFilters(filters);
    dialog.setDefaultSuffix(options.defaultSuffix);
    dialog.setDirectory(startFolder(options));
    if (!options.proposedPath.isEmpty())
        dialog.selectFile(QFileInfo(options.proposedPath).fileName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return withDefaultSuffix(dialog.selectedFiles().first(), options.defaultSuffix);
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
        patterns << f.display + " (" + f.pattern + ")";
    QFileDialog dialog(parent, caption, folder);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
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

void showError(QWidget* parent, const QString& text)
{
    showBox(parent, QStringLiteral("Error"), text);
}

void showApplicationError(QWidget* parent, const QString& text)
{
    QString title = QApplication::applicationDisplayName();
    if (title.isEmpty())
        title = QApplication::applicationName();
    showBox(parent, title, text);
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
void Script::nextSaveFileName(std::optional<QString> typed)
{
    saveAnswers.push_back(std::move(typed));
}
void Script::nextText(std::optional<QString> text)
{
    textAnswers.push_back(std::move(text));
}
void Script::nextOpenFileName(std::optional<QString> path)
{
    openAnswers.push_back(std::move(path));
}

} // namespace testing

} // namespace platform::dialogs
