#include "Program.h"

#include "SourceCodeWindow.h"
#include "Unit2.h"

namespace snippets {

const exestore::gui::ProgramIdentity Ombrisk{QStringLiteral("Ombrisk"), QStringLiteral("org.sitekit.ombrisk")};

void SetUpApplication()
{
    exestore::gui::SetUpApplication(Ombrisk);
}

int RunProgram()
{
    TForm2 form2; // FormCreate runs here
    TForm4 form4;
    form2.setSourceCodeWindow(&form4);
    return exestore::gui::RunMainWindow(form2, form2.linkAddress());
}

} // namespace snippets
