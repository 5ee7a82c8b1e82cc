// SPDX-License-Identifier: MIT
#include "Program.h"

#include "DesignFonts.h"
#include "Unit2.h"

#include <QFont>

namespace snippets {

namespace {

QFont programFont()
{
    registerDesignFontSubstitutes();
    return designFont();
}

} // namespace

const sitekit::gui::ProgramIdentity Ombrisk{QStringLiteral("Ombrisk"), QStringLiteral("org.sitekit.ombrisk"),
                                            programFont};

void SetUpApplication()
{
    sitekit::gui::SetUpApplication(Ombrisk);
}

int RunProgram()
{
    // FormCreate runs here; the source code window is made when the first
    // snippet goes there.
    TForm2 form2;
    sitekit::gui::startObserver().mainWindowMade(form2, form2.observedView());
    return sitekit::gui::RunMainWindow(form2);
}

} // namespace snippets
