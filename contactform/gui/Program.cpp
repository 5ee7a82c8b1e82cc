#include "Program.h"

#include "Main.h"
#include "RecipientListWindow.h"

namespace contactform {

const exestore::gui::ProgramIdentity Pelmora{QStringLiteral("Pelmora"), QStringLiteral("org.sitekit.pelmora")};

void SetUpApplication()
{
    exestore::gui::SetUpApplication(Pelmora);
}

int RunProgram()
{
    TForm1 form1;      // FormCreate runs here
    new TForm2(form1); // hidden; owned by form1
    return exestore::gui::RunMainWindow(form1, form1.linkAddress());
}

} // namespace contactform
