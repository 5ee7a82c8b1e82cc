// SPDX-License-Identifier: MIT
#include "Accessibility.h"

#include "LinkLabel.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>

namespace sitekit::gui {

namespace {

// A combo box as Qt shows it elsewhere: its name from its label, its current
// entry as its value, its list as its one child, and the actions to open it.
class LabelledComboBox : public QAccessibleWidget {
public:
    explicit LabelledComboBox(QComboBox* combo) : QAccessibleWidget(combo, QAccessible::ComboBox) {}

    QComboBox* combo() const { return static_cast<QComboBox*>(object()); }

    QString text(QAccessible::Text t) const override
    {
        // QAccessibleWidget names a control by its accessible name, else its
        // label's text without the '&'.
        if (t == QAccessible::Value)
            return combo()->currentText();
        return QAccessibleWidget::text(t);
    }

    int childCount() const override { return combo()->view() ? 1 : 0; }
    QAccessibleInterface* child(int index) const override
    {
        return index == 0 && combo()->view() ? QAccessible::queryAccessibleInterface(combo()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child && combo()->view() && child->object() == combo()->view() ? 0 : -1;
    }

    QStringList actionNames() const override { return {showMenuAction(), pressAction(), setFocusAction()}; }
    void doAction(const QString& action) override
    {
        if (action == showMenuAction() || action == pressAction())
            combo()->showPopup();
        else
            QAccessibleWidget::doAction(action);
    }
};

// A caption that works as a button (the link, Ombrisk's menu entries). An
// entry of an exclusive group (the menu) is one of a set of radio buttons,
// the shown one checked and selected; Qt would make it a check box. Asked
// for whenever read: an entry joins its group after it is made.
class Caption : public QAccessibleWidget {
public:
    explicit Caption(ClickableLabel* caption) : QAccessibleWidget(caption, QAccessible::Button) {}

    ClickableLabel* caption() const { return static_cast<ClickableLabel*>(object()); }
    bool inExclusiveGroup() const { return caption()->group() && caption()->group()->exclusive(); }

    QAccessible::Role role() const override
    {
        if (inExclusiveGroup())
            return QAccessible::RadioButton;
        return caption()->isCheckable() ? QAccessible::CheckBox : QAccessible::Button;
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && caption()->accessibleName().isEmpty())
            return caption()->text();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        if (caption()->isCheckable()) {
            state.checkable = true;
            state.checked = caption()->isChecked();
        }
        if (inExclusiveGroup()) {
            state.selectable = true;
            state.selected = caption()->isChecked();
        }
        return state;
    }
    QStringList actionNames() const override { return {pressAction(), setFocusAction()}; }
    void doAction(const QString& action) override
    {
        if (action == pressAction())
            caption()->click();
        else
            QAccessibleWidget::doAction(action);
    }
};

QAccessibleInterface* ownInterfaces(const QString& className, QObject* object)
{
    if (className == QLatin1String("QComboBox"))
        if (auto* combo = qobject_cast<QComboBox*>(object))
            return new LabelledComboBox(combo);
    // Asked by the first class name Qt knows (QAbstractButton), not by ours.
    if (className == QLatin1String("QAbstractButton"))
        if (auto* caption = qobject_cast<ClickableLabel*>(object))
            return new Caption(caption);
    return nullptr;
}

// Return on a focused push button, outside dialogs, which let their default
// button take it.
class ReturnClicksButtons : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || (key->modifiers() & ~Qt::KeypadModifier))
            return false;
        auto* button = qobject_cast<QPushButton*>(watched);
        if (!button || !button->hasFocus() || !button->isEnabled() || qobject_cast<QDialog*>(button->window()))
            return false;
        // Held down, the key repeats: one press is one click.
        if (!key->isAutoRepeat())
            button->animateClick();
        return true;
    }
};

// Escape that no control of the window took (an edit in place cancels on it
// first) reaches the window, which closes.
class EscapeCloses : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || watched != parent())
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier)
            return false;
        static_cast<QWidget*>(watched)->close();
        return true;
    }
};

} // namespace

void InstallKeyboardAndReaderSupport()
{
    QAccessible::installFactory(ownInterfaces);
    qApp->installEventFilter(new ReturnClicksButtons(qApp));
}

void CloseOnEscape(QWidget& window)
{
    window.installEventFilter(new EscapeCloses(&window));
}

} // namespace sitekit::gui
