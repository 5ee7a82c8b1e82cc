// SPDX-License-Identifier: MIT
#include "RecipientListWindow.h"

#include "ui_RecipientListWindow.h"

#include "gui/Accessibility.h"
#include "gui/Dialogs.h"
#include "text/QtText.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QSignalBlocker>
#include <QStyledItemDelegate>

#include <utility>

namespace contactform {

using sitekit::text::toBytes;
using sitekit::text::toQString;

namespace {

constexpr int NameColumn = 0;
constexpr int AddressColumn = 1;

// The address column shows the entry; only the name is edited in place.
class NoEditorDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget*, const QStyleOptionViewItem&, const QModelIndex&) const override { return nullptr; }
};

// Small plus and minus signs for Add and Delete, drawn so that no picture
// files have to travel with the program.
QIcon signIcon(bool plus)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(Qt::NoPen);
    painter.setBrush(plus ? QColor(0x2e, 0x7d, 0x32) : QColor(0xc6, 0x28, 0x28));
    painter.drawRect(3, 7, 10, 3);
    if (plus)
        painter.drawRect(6, 4, 3, 9);
    return QIcon(pixmap);
}

} // namespace

QString RecipientSummary(const std::vector<RecipientEntry>& recipients)
{
    QString summary;
    for (const auto& entry : recipients)
        summary += toQString(entry.Name) + QLatin1Char('<') + toQString(entry.Address) + QStringLiteral("> ");
    return summary;
}

TForm2::TForm2(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , ui(std::make_unique<Ui::TForm2>())
{
    ui->setupUi(this);
    sitekit::gui::CloseOnEscape(*this);
    ui->ListView1->header()->setStretchLastSection(false);
    ui->ListView1->setColumnWidth(NameColumn, 110);
    ui->ListView1->setColumnWidth(AddressColumn, 160);
    ui->ListView1->setItemDelegateForColumn(AddressColumn, new NoEditorDelegate(ui->ListView1));
    ui->SpeedButton1->setIcon(signIcon(true));
    ui->SpeedButton2->setIcon(signIcon(false));

    connect(ui->SpeedButton1, &QPushButton::clicked, this, &TForm2::SpeedButton1Click);
    connect(ui->SpeedButton2, &QPushButton::clicked, this, &TForm2::SpeedButton2Click);
    connect(ui->SpeedButton3, &QPushButton::clicked, this, &TForm2::SpeedButton3Click);
    connect(ui->ListView1, &QTreeWidget::itemChanged, this, &TForm2::ListView1Edited);

    move(477, 438);
    hide();
}

TForm2::~TForm2() = default;

void TForm2::setRecipients(std::vector<RecipientEntry> recipients)
{
    recipients_ = std::move(recipients);
    ui->ListView1->clear();
    for (const auto& entry : recipients_)
        addRow(entry);
}

void TForm2::addRow(const RecipientEntry& entry)
{
    auto* item = new QTreeWidgetItem({toQString(entry.Name), toQString(entry.Address)});
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    ui->ListView1->addTopLevelItem(item);
}

// Add: both boxes are always asked; a cancelled box counts as empty, and only
// the empty text counts as blank.
void TForm2::SpeedButton1Click()
{
    using sitekit::gui::dialogs::getText;
    const QString name = getText(this, tr("Adding new email 1/2"), tr("Name/Description")).value_or(QString());
    const QString address = getText(this, tr("Adding new email 2/2"), tr("Email address")).value_or(QString());
    if (name.isEmpty() || address.isEmpty()) {
        sitekit::gui::dialogs::showError(this, tr("You left one of the two feilds blank, please try again."));
        return;
    }
    const RecipientEntry entry{toBytes(name), toBytes(address)};
    if (const auto problem = CheckRecipientName(recipients_, recipients_.size(), entry.Name)) {
        sitekit::gui::dialogs::showError(this, toQString(*problem));
        return;
    }
    recipients_.push_back(entry);
    addRow(entry);
    emit recipientsChanged(recipients_);
}

void TForm2::SpeedButton2Click()
{
    const auto selected = ui->ListView1->selectedItems();
    if (selected.isEmpty())
        return;
    QTreeWidgetItem* item = selected.first();
    const int row = ui->ListView1->indexOfTopLevelItem(item);
    recipients_.erase(recipients_.begin() + row);
    delete item;
    emit recipientsChanged(recipients_);
}

void TForm2::SpeedButton3Click()
{
    close();
}

// A confirmed in-place edit renames the entry, even to an empty name; a name
// the form could not tell apart from another one, or not show on one line,
// is refused and the row shows the old name again.
void TForm2::ListView1Edited(QTreeWidgetItem* item, int column)
{
    if (column != NameColumn)
        return;
    const int row = ui->ListView1->indexOfTopLevelItem(item);
    if (row < 0 || row >= static_cast<int>(recipients_.size()))
        return;
    auto& entry = recipients_[static_cast<size_t>(row)];
    const std::string name = toBytes(item->text(NameColumn));
    if (name == entry.Name)
        return;
    if (const auto problem = CheckRecipientName(recipients_, static_cast<size_t>(row), name)) {
        {
            const QSignalBlocker quiet(ui->ListView1);
            item->setText(NameColumn, toQString(entry.Name));
        }
        sitekit::gui::dialogs::showError(this, toQString(*problem));
        return;
    }
    entry.Name = name;
    emit recipientsChanged(recipients_);
}

void TForm2::closeEvent(QCloseEvent* event)
{
    emit closed(recipients_);
    event->accept();
}

} // namespace contactform
