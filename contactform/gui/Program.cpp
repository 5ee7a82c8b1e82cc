#include "Program.h"

#include "Main.h"

namespace contactform {

const exestore::gui::ProgramIdentity Pelmora{QStringLiteral("Pelmora"), QStringLiteral("org.sitekit.pelmora")};

void SetUpApplication()
{
    exestore::gui::SetUpApplication(Pelmora);
}

int RunProgram()
{
    TForm1 form1; // FormCreate runs here; the list window is made when Edit is first pressed
    return exestore::gui::RunMainWindow(form1, form1.linkAddress());
}

} // namespace contactform
