// SPDX-License-Identifier: MIT
#pragma once
// What the widget tests of both programs check on any window: its controls
// as Qt's accessibility interface shows them to the accessibility bus (the
// names a screen reader reads).
// Header only: it needs Qt Widgets, which only the windows' tests link.

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleInterface>
#include <QLabel>
#include <QTabBar>
#include <QWidget>

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace testkit {

// One control as a screen reader is given it.
struct AccessibleControl {
    QWidget* widget = nullptr;
    QAccessible::Role role = QAccessible::NoRole;
    QString name;
    QString description;
    QAccessible::State state;
};

// The window's shown controls that take the keyboard focus, in the order of
// the accessibility tree.
inline std::vector<AccessibleControl> focusableControls(QWidget& window)
{
    std::vector<AccessibleControl> found;
    std::vector<QAccessibleInterface*> pending = {QAccessible::queryAccessibleInterface(&window)};
    while (!pending.empty()) {
        QAccessibleInterface* item = pending.back();
        pending.pop_back();
        if (!item || !item->isValid())
            continue;
        const QAccessible::State state = item->state();
        auto* widget = qobject_cast<QWidget*>(item->object());
        if (state.invisible || (widget && !widget->isVisible()))
            continue;
        if (widget && widget != &window && state.focusable && (widget->focusPolicy() & Qt::TabFocus)
            && widget->isEnabledTo(&window))
            found.push_back(
                {widget, item->role(), item->text(QAccessible::Name), item->text(QAccessible::Description), state});
        for (int i = item->childCount() - 1; i >= 0; --i)
            pending.push_back(item->child(i));
    }
    return found;
}

// Every focusable control of the window has a name, and no two share one.
inline void expectNamedControlsWithUniqueNames(QWidget& window)
{
    std::map<QString, QString> owners;
    for (const AccessibleControl& control : focusableControls(window)) {
        const QString object = control.widget->objectName();
        EXPECT_FALSE(control.name.trimmed().isEmpty()) << "no accessible name: " << object.toStdString();
        const auto [place, added] = owners.emplace(control.name, object);
        EXPECT_TRUE(added || control.name.isEmpty()) << "\"" << control.name.toStdString() << "\" names both "
                                                     << place->second.toStdString() << " and " << object.toStdString();
    }
}

// A caption as it shows on screen: without the '&' that marks its mnemonic
// ("&&" shows as one '&').
inline QString shownCaption(const QString& caption)
{
    QString shown;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&') && i + 1 < caption.size())
            ++i;
        shown += caption[i];
    }
    return shown;
}

// The mnemonic letter of a caption, upper case, or nothing.
inline QChar mnemonicOf(const QString& caption)
{
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != QLatin1Char('&'))
            continue;
        if (caption[i + 1] != QLatin1Char('&'))
            return caption[i + 1].toUpper();
        ++i;
    }
    return {};
}

// No two controls shown in the window answer to the same Alt+letter: the
// buttons' mnemonics, the labels' that lead to their buddies, the tabs'.
inline void expectUniqueMnemonics(QWidget& window)
{
    std::map<QChar, QString> owners;
    auto add = [&](const QString& caption, const QString& owner) {
        const QChar letter = mnemonicOf(caption);
        if (letter.isNull())
            return;
        const auto [place, added] = owners.emplace(letter, owner);
        EXPECT_TRUE(added) << "Alt+" << QString(letter).toStdString() << " belongs to both "
                           << place->second.toStdString() << " and " << owner.toStdString();
    };
    for (QWidget* w : window.findChildren<QWidget*>()) {
        if (!w->isVisible() || w->window() != &window)
            continue;
        if (auto* button = qobject_cast<QAbstractButton*>(w); button && !button->shortcut().isEmpty())
            add(button->text(), button->objectName());
        else if (auto* label = qobject_cast<QLabel*>(w); label && label->buddy())
            add(label->text(), label->objectName());
        else if (auto* tabs = qobject_cast<QTabBar*>(w))
            for (int i = 0; i < tabs->count(); ++i)
                add(tabs->tabText(i), tabs->tabText(i));
    }
}

// The accessible name of the control of that object name, as shown now.
inline QString accessibleName(QWidget& control)
{
    QAccessibleInterface* item = QAccessible::queryAccessibleInterface(&control);
    return item ? item->text(QAccessible::Name) : QString();
}

} // namespace testkit
