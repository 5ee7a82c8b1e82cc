// SPDX-License-Identifier: MIT
#include "MoreDeliveryDialog.h"

#include "contactform/core/SettingsFields.h"
#include "gui/Dialogs.h"
#include "text/QtText.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include <climits>
#include <stdexcept>
#include <string_view>

namespace contactform {

using sitekit::text::toBytes;
using sitekit::text::toQString;

namespace {

// The words and the range of each control of the dialog, by the control's
// name in the table of settings fields; written out for lupdate, which reads
// only literals.
struct ControlWords {
    // WordsFor finds the entry by this name, and the widget gets it as its object name, so it has
    // to match the field's Control in the table exactly.
    const char* Control;
    const char* Label;             // above the control; a check box's own text
    const char* Note;              // under it
    // An entry for a text list needs one, because the list's take builds its message from it;
    // number and flag rows never read it.
    const char* Refusal = nullptr; // a list entry that is refused: "%1" the problem
    // Only spin boxes use the range. An entry that sets neither bound, such as SpinMaxPerHourAll,
    // accepts 0 to INT_MAX.
    int Minimum = 0;
    int Maximum = INT_MAX;
    const char* Suffix = nullptr;
};

// The order here has no effect on the dialog, whose rows follow the table of settings fields. The
// context given to each QT_TRANSLATE_NOOP has to be this class's full name, since tr() looks the
// text up under it at run time.
const ControlWords Words[] = {
    // The site-wide limit.
    {.Control = "SpinMaxPerHourAll",
     .Label = QT_TRANSLATE_NOOP("contactform::MoreDeliveryDialog",
                                "Most emails from &all visitors together in one hour (0: no limit):"),
     .Note = QT_TRANSLATE_NOOP(
         "contactform::MoreDeliveryDialog",
         "Beside the limit per visitor: once reached, the form refuses every visitor until the hour is over.")},
    // The proxies whose forwarded address is believed.
    {.Control = "EditTrustedProxies",
     .Label = QT_TRANSLATE_NOOP("contactform::MoreDeliveryDialog", "&Trusted proxies, one address a line:"),
     .Note = QT_TRANSLATE_NOOP(
         "contactform::MoreDeliveryDialog",
         "Only where the site runs behind a proxy of its own: the visitor's address (which the limits count) "
         "is then read from what these proxies forward. Empty: the address of the connection."),
     .Refusal = QT_TRANSLATE_NOOP("contactform::MoreDeliveryDialog", "Trusted proxies: %1")},
    // The visitor's host name in the mail.
    {.Control = "CheckHostLookup",
     .Label = QT_TRANSLATE_NOOP("contactform::MoreDeliveryDialog",
                                "Look up the visitor's &host name for the mail's Host line"),
     .Note = QT_TRANSLATE_NOOP(
         "contactform::MoreDeliveryDialog",
         "The lookup asks the web server's resolver at each post, and a slow resolver slows every post. Off, "
         "the line gives the visitor's address alone.")},
    // How long a post may talk to the mail server.
    {.Control = "SpinSmtpTimeLimit",
     .Label = QT_TRANSLATE_NOOP("contactform::MoreDeliveryDialog", "Mail server: the &whole session within (seconds):"),
     .Note = QT_TRANSLATE_NOOP(
         "contactform::MoreDeliveryDialog",
         "Web servers give up on a page after about a minute; the default of 50 seconds answers the visitor "
         "before that."),
     .Minimum = 1,
     .Maximum = 600,
     .Suffix = QT_TRANSLATE_NOOP("contactform::MoreDeliveryDialog", " s")},
    // How much room the kept copies may take.
    {.Control = "SpinKeepCopiesLimit",
     .Label = QT_TRANSLATE_NOOP("contactform::MoreDeliveryDialog",
                                "Kept copies may take at &most (megabytes, all together):"),
     .Note = QT_TRANSLATE_NOOP("contactform::MoreDeliveryDialog",
                               "Beyond it a mail is still sent, without a copy, and the reason goes to the error log."),
     .Minimum = 1,
     .Maximum = 1048576,
     .Suffix = QT_TRANSLATE_NOOP("contactform::MoreDeliveryDialog", " MB")},
};

// Searches by text and returns a reference into the static array, so closures may keep it for as
// long as they like. A field placed in this dialog without an entry in Words throws while the
// dialog is being constructed.
const ControlWords& WordsFor(const SettingsField& field)
{
    for (const auto& words : Words)
        if (std::string_view(words.Control) == field.Control)
            return words;
    throw std::logic_error(std::string("the More delivery settings have no words for ") + field.Key);
}

} // namespace

// Each field placed here becomes a control and a Row of two closures: show copies the setting into
// the control, take copies it back. The constructor runs every show once at the end, and accept()
// runs the takes.
MoreDeliveryDialog::MoreDeliveryDialog(const ContactFormSettings& settings, QWidget* parent)
    : QDialog(parent)
    , settings_(settings)
{
    setObjectName(QStringLiteral("MoreDeliveryDialog"));
    setWindowTitle(tr("More delivery settings"));
    auto* form = new QFormLayout;
    form->setRowWrapPolicy(QFormLayout::WrapLongRows);

    // A note under its control, that wraps.
    auto addNote = [&](const char* note) {
        auto* text = new QLabel(tr(note), this);
        text->setWordWrap(true);
        form->addRow(text);
    };
    // A label above its control, and the note under it.
    auto addRow = [&](const ControlWords& words, QWidget* control) {
        control->setObjectName(QString::fromLatin1(words.Control));
        auto* caption = new QLabel(tr(words.Label), this);
        caption->setWordWrap(true);
        // The ampersand in a label gives the control a keyboard shortcut only through the buddy.
        caption->setBuddy(control);
        form->addRow(caption);
        form->addRow(control);
        addNote(words.Note);
    };

    // Every field the table places in this dialog, in the table's order.
    for (const SettingsField& field : SettingsFields()) {
        if (field.Place != WindowPlace::MoreDeliveryDialog)
            continue;
        const ControlWords& words = WordsFor(field);
        switch (field.Kind) {
        case FieldKind::Number: {
            auto* spin = new QSpinBox(this);
            // The range is set before any value is shown, because setValue clamps to it: with 1 to
            // 600, a setting of 900 appears as 600, and OK then stores 600.
            spin->setRange(words.Minimum, words.Maximum);
            if (words.Suffix)
                spin->setSuffix(tr(words.Suffix));
            addRow(words, spin);
            // The pointer to member selects the setting in whichever object is passed, so the same
            // closures serve settings_ and the working copy in accept().
            const auto member = field.Number;
            rows_.push_back({[spin, member](const ContactFormSettings& s) { spin->setValue(s.*member); },
                             [spin, member](ContactFormSettings& s) -> std::optional<QString> {
                                 s.*member = spin->value();
                                 return std::nullopt;
                             }});
            break;
        }
        case FieldKind::TextList: {
            // One entry a line; empty lines and the blanks around an entry do not count.
            auto* lines = new QPlainTextEdit(this);
            // Tab moves on to the next control instead of typing a tab into the list.
            lines->setTabChangesFocus(true);
            lines->setFixedHeight(lines->fontMetrics().lineSpacing() * 4 + 12);
            addRow(words, lines);
            // The closures hold the field by reference, so the table behind SettingsFields() has
            // to outlive the dialog.
            rows_.push_back({[lines, &field](const ContactFormSettings& s) {
                                 QStringList shown;
                                 for (const auto& entry : s.*field.List)
                                     shown << toQString(entry);
                                 lines->setPlainText(shown.join(QLatin1Char('\n')));
                             },
                             [this, lines, &field, &words](ContactFormSettings& s) -> std::optional<QString> {
                                 std::vector<std::string> taken;
                                 for (const QString& line : lines->toPlainText().split(QLatin1Char('\n'))) {
                                     const QString entry = line.trimmed();
                                     if (entry.isEmpty())
                                         continue;
                                     // The first entry with a problem ends the take, and its
                                     // problem fills the %1 of Refusal. The entry is checked
                                     // trimmed, exactly as it would be stored.
                                     if (const auto problem = field.Check(toBytes(entry)))
                                         return tr(words.Refusal).arg(toQString(*problem));
                                     taken.push_back(toBytes(entry));
                                 }
                                 s.*field.List = std::move(taken);
                                 return std::nullopt;
                             }});
            break;
        }
        case FieldKind::Flag: {
            // A check box carries its label as its own text, so this case bypasses addRow and has
            // to set the object name itself.
            auto* check = new QCheckBox(tr(words.Label), this);
            check->setObjectName(QString::fromLatin1(words.Control));
            form->addRow(check);
            addNote(words.Note);
            const auto member = field.Flag;
            rows_.push_back({[check, member](const ContactFormSettings& s) { check->setChecked(s.*member); },
                             [check, member](ContactFormSettings& s) -> std::optional<QString> {
                                 s.*member = check->isChecked();
                                 return std::nullopt;
                             }});
            break;
        }
        default:
            // A field of another kind placed in this dialog needs a case of its own above; until
            // it has one, constructing the dialog throws.
            throw std::logic_error(std::string("the More delivery settings have no control for ") + field.Key);
        }
    }

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("ButtonBox"));
    // The button box only emits signals. Going through accept() lets a refused value keep the
    // dialog open, while reject() closes it with settings_ untouched.
    connect(buttons, &QDialogButtonBox::accepted, this, &MoreDeliveryDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &MoreDeliveryDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addStretch();
    layout->addWidget(buttons);
    // The height comes from the size hint, so this follows the last row added to the layout.
    resize(420, sizeHint().height());

    for (const Row& row : rows_)
        row.show(settings_);
}

// Rows write into a copy, so a problem in the third row leaves settings_ unchanged although the
// first two rows were already taken. The rows run in the table's order, which decides which
// problem is reported when there are several.
void MoreDeliveryDialog::accept()
{
    ContactFormSettings taken = settings_;
    for (const Row& row : rows_) {
        if (const auto problem = row.take(taken)) {
            sitekit::gui::dialogs::showError(this, *problem);
            return;
        }
    }
    // Stored before QDialog::accept(), which emits accepted, so that a receiver calling settings()
    // already gets the new values.
    settings_ = taken;
    QDialog::accept();
}

} // namespace contactform
