// SPDX-License-Identifier: MIT
#include "BuiltPrograms.h"

namespace testkit {

namespace built {

// Hands out the paths of the built programs, each a macro the build must define as a string, and
// runs the branding tool by its path.
const char* pelmora()
{
    return SITEKIT_BUILT_PELMORA;
}

const char* ombrisk()
{
    return SITEKIT_BUILT_OMBRISK;
}

const char* pelmoraCli()
{
    return SITEKIT_BUILT_PELMORA_CLI;
}

const char* ombriskCli()
{
    return SITEKIT_BUILT_OMBRISK_CLI;
}

const char* exebrand()
{
    return SITEKIT_BUILT_EXEBRAND;
}

const char* swapdemo()
{
    return SITEKIT_BUILT_SWAPDEMO;
}

} // namespace built

ProcessResult exebrand(const QStringList& arguments)
{
    // The program's path goes first, as argv[0]; input, environment and time limit are
    // runProcess's defaults.
    std::vector<std::string> argv{built::exebrand()};
    for (const QString& argument : arguments)
        argv.push_back(argument.toStdString());
    return runProcess(argv);
}

} // namespace testkit
