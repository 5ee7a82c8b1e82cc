// SPDX-License-Identifier: MIT
#include "MoreDeliveryDialog.h"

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

namespace contactform {

using sitekit::text::toBytes;
using sitekit::text::toQString;

MoreDeliveryDialog::MoreDeliveryDialog(const ContactFormSettings& settings, QWidget* parent)
    : QDialog(parent)
    , settings_(settings)
{
    setObjectName(QStringLiteral("MoreDeliveryDialog"));
    setWindowTitle(tr("More delivery settings"));
    auto* form = new QFormLayout;
    form->setRowWrapPolicy(QFormLayout::WrapLongRows);

    // A label above its control, and a note under it that wraps.
    auto addRow = [&](const QString& label, QWidget* control, const QString& note) {
        auto* caption = new QLabel(label, this);
        caption->setWordWrap(true);
        caption->setBuddy(control);
        form->addRow(caption);
        form->addRow(control);
        if (!note.isEmpty()) {
            auto* text = new QLabel(note, this);
            text->setWordWrap(true);
            form->addRow(text);
        }
    };

    // The site-wide limit.
    auto* allVisitors = new QSpinBox(this);
    allVisitors->setObjectName(QStringLiteral("SpinMaxPerHourAll"));
    allVisitors->setRange(0, INT_MAX);
    addRow(tr("Most emails from &all visitors together in one hour (0: no limit):"), allVisitors,
           tr("Beside the limit per visitor: once reached, the form refuses every visitor until the hour is over."));
    rows_.push_back({[allVisitors](const ContactFormSettings& s) { allVisitors->setValue(s.MaxPerHourAll); },
                     [allVisitors](ContactFormSettings& s) -> std::optional<QString> {
                         s.MaxPerHourAll = allVisitors->value();
                         return std::nullopt;
                     }});

    // The proxies whose forwarded address is believed.
    auto* proxies = new QPlainTextEdit(this);
    proxies->setObjectName(QStringLiteral("EditTrustedProxies"));
    proxies->setTabChangesFocus(true);
    proxies->setFixedHeight(proxies->fontMetrics().lineSpacing() * 4 + 12);
    addRow(tr("&Trusted proxies, one address a line:"), proxies,
           tr("Only where the site runs behind a proxy of its own: the visitor's address (which the limits count) "
              "is then read from what these proxies forward. Empty: the address of the connection."));
    rows_.push_back({[proxies](const ContactFormSettings& s) {
                         QStringList lines;
                         for (const auto& proxy : s.TrustedProxies)
                             lines << toQString(proxy);
                         proxies->setPlainText(lines.join(QLatin1Char('\n')));
                     },
                     [proxies](ContactFormSettings& s) -> std::optional<QString> {
                         std::vector<std::string> taken;
                         for (const QString& line : proxies->toPlainText().split(QLatin1Char('\n'))) {
                             const QString address = line.trimmed();
                             if (address.isEmpty())
                                 continue;
                             if (const auto problem = CheckTrustedProxy(toBytes(address)))
                                 return tr("Trusted proxies: %1").arg(toQString(*problem));
                             taken.push_back(toBytes(address));
                         }
                         s.TrustedProxies = std::move(taken);
                         return std::nullopt;
                     }});

    // The visitor's host name in the mail.
    auto* lookup = new QCheckBox(tr("Look up the visitor's &host name for the mail's Host line"), this);
    lookup->setObjectName(QStringLiteral("CheckHostLookup"));
    form->addRow(lookup);
    auto* lookupNote = new QLabel(tr("The lookup asks the web server's resolver at each post, and a slow resolver "
                                     "slows every post. Off, the line gives the visitor's address alone."),
                                  this);
    lookupNote->setWordWrap(true);
    form->addRow(lookupNote);
    rows_.push_back({[lookup](const ContactFormSettings& s) { lookup->setChecked(s.HostLookup); },
                     [lookup](ContactFormSettings& s) -> std::optional<QString> {
                         s.HostLookup = lookup->isChecked();
                         return std::nullopt;
                     }});

    // How long a post may talk to the mail server.
    auto* timeLimit = new QSpinBox(this);
    timeLimit->setObjectName(QStringLiteral("SpinSmtpTimeLimit"));
    timeLimit->setRange(1, 600);
    timeLimit->setSuffix(tr(" s"));
    addRow(tr("Mail server: the &whole session within (seconds):"), timeLimit,
           tr("Web servers give up on a page after about a minute; the default of 50 seconds answers the visitor "
              "before that."));
    rows_.push_back({[timeLimit](const ContactFormSettings& s) { timeLimit->setValue(s.SmtpTimeLimit); },
                     [timeLimit](ContactFormSettings& s) -> std::optional<QString> {
                         s.SmtpTimeLimit = timeLimit->value();
                         return std::nullopt;
                     }});

    // How much room the kept copies may take.
    auto* copiesLimit = new QSpinBox(this);
    copiesLimit->setObjectName(QStringLiteral("SpinKeepCopiesLimit"));
    copiesLimit->setRange(1, 1048576);
    copiesLimit->setSuffix(tr(" MB"));
    addRow(tr("Kept copies may take at &most (megabytes, all together):"), copiesLimit,
           tr("Beyond it a mail is still sent, without a copy, and the reason goes to the error log."));
    rows_.push_back({[copiesLimit](const ContactFormSettings& s) { copiesLimit->setValue(s.KeepCopiesLimitMb); },
                     [copiesLimit](ContactFormSettings& s) -> std::optional<QString> {
                         s.KeepCopiesLimitMb = copiesLimit->value();
                         return std::nullopt;
                     }});

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("ButtonBox"));
    connect(buttons, &QDialogButtonBox::accepted, this, &MoreDeliveryDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &MoreDeliveryDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addStretch();
    layout->addWidget(buttons);
    resize(420, sizeHint().height());

    for (const Row& row : rows_)
        row.show(settings_);
}

void MoreDeliveryDialog::accept()
{
    ContactFormSettings taken = settings_;
    for (const Row& row : rows_) {
        if (const auto problem = row.take(taken)) {
            sitekit::gui::dialogs::showError(this, *problem);
            return;
        }
    }
    settings_ = taken;
    QDialog::accept();
}

} // namespace contactform
