// SPDX-License-Identifier: MIT
#include "Program.h"

#include "Main.h"

#include <QApplication>
#include <QFont>

namespace contactform {

namespace {

// 8 points of the desktop's sans font, as in the windows' designs.
QFont designFont()
{
    QFont font = QApplication::font();
    font.setPointSize(8);
    return font;
}

} // namespace

const sitekit::gui::ProgramIdentity Pelmora{QStringLiteral("Pelmora"), QStringLiteral("org.sitekit.pelmora"),
                                            designFont};

void SetUpApplication()
{
    sitekit::gui::SetUpApplication(Pelmora);
}

int RunProgram()
{
    TForm1 form1; // FormCreate runs here; the list window is made when Edit is first pressed
    sitekit::gui::startObserver().mainWindowMade(form1, form1.observedView());
    return sitekit::gui::RunMainWindow(form1);
}

} // namespace contactform
