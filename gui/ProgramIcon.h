// SPDX-License-Identifier: MIT
#pragma once
// How a desktop knows the programs: the icon on every window, and the name of
// the installed desktop entry, by which a desktop groups a program's windows
// under its entry. Both are the program's desktop id (org.sitekit.<program>),
// the name its entry, icon and metainfo are installed under.

#include <QIcon>
#include <QString>

namespace sitekit::gui {

// Every size of the program's icon built into it (sitekit_add_program_icon in
// cmake/Shipping.cmake); a null icon when there is none.
QIcon ProgramIcon(const QString& desktopId);

// Sets the program's icon as every window's icon and names its desktop entry.
void UseDesktopIdentity(const QString& desktopId);

} // namespace sitekit::gui
