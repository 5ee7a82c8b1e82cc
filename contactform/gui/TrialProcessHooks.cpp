// SPDX-License-Identifier: MIT
#include "TrialProcessHooks.h"

#include "MailsWindow.h"
#include "Main.h"

#include "contactform/trial/FormTrial.h"
#include "gui/ProcessTestHooks.h"

#include <QJsonObject>
#include <QTimer>
#include <QTreeWidget>

#include <memory>
#include <utility>

namespace contactform {

namespace {

// Turns the trial's signals into JSON report lines and, from the first `started` on, follows the
// mails window's list so that arriving rows are reported and counted. The connections are all made
// in one call, which has to come before the first trial, as an earlier `started` would go unseen.
// They end with the window that is their context object, so no lambda outlives what it refers to.
void report(const QJsonObject& line)
{
    sitekit::gui::AppendReportLine("SITEKIT_TRIAL_REPORT", line);
}

} // namespace

void InstallTrialProcessHooks(TForm1& window)
{
    auto& trial = window.formTrial();
    if (qEnvironmentVariableIsSet("SITEKIT_TRIAL_REPORT")) {
        QObject::connect(&trial, &trial::FormTrial::started, &window, [&trial](const QString& address) {
            report({{"event", "started"},
                    {"address", address},
                    {"folder", trial.folder()},
                    {"server", trial.serverProcess()}});
        });
        QObject::connect(&trial, &trial::FormTrial::failed, &window, [](const QString& text) {
            report({{"event", "failed"}, {"text", text}});
        });
        QObject::connect(&trial, &trial::FormTrial::stopped, &window, [] { report({{"event", "stopped"}}); });
    }
    bool ok = false;
    // Unset or non-numeric text gives 0 with `ok` false; without `ok`, that 0 would close the
    // window at the first mail.
    const int closeAfter = qEnvironmentVariableIntValue("SITEKIT_TRIAL_CLOSE_AFTER", &ok);
    // The mails window is made when the first trial starts (the window's own
    // handler of `started` runs before this one); its list is watched from
    // then on.
    auto watched = std::make_shared<bool>(false);
    QObject::connect(&trial, &trial::FormTrial::started, &window, [&window, watched, ok, closeAfter] {
        // Yields the old value: false at the first start, true afterwards, so a second trial adds
        // no second connection that would report each mail twice.
        if (std::exchange(*watched, true))
            return;
        MailsWindow* mails = &window.mailsWindow();
        auto* list = mails->findChild<QTreeWidget*>(QStringLiteral("MailList"));
        // The row is read during its insertion, so its texts must be set before it is added. With
        // closeAfter 2, the second row makes the count 2 and queues the close, which runs after
        // the insertion has returned.
        QObject::connect(list->model(), &QAbstractItemModel::rowsInserted, mails, [=](const QModelIndex&, int first) {
            const QTreeWidgetItem* row = list->topLevelItem(first);
            report({{"event", "mail"}, {"to", row->text(1)}, {"subject", row->text(2)}});
            if (ok && list->topLevelItemCount() >= closeAfter)
                QTimer::singleShot(0, mails, [mails] { mails->close(); });
        });
    });
    if (qEnvironmentVariableIntValue("SITEKIT_TRY_FORM") == 1)
        QTimer::singleShot(0, &window, [&window] { window.TryTheFormClick(); });
}

} // namespace contactform
