// SPDX-License-Identifier: MIT
// A stand-in program for the swap chain tests: it runs the start-up protocol
// as the real programs do, then either stores a banner and restarts through
// the swap copy (--store FILE) or "starts normally", which it records.
//
// SWAPDEMO_LOG    file to which each process appends one line:
//                 "<own file name> <quit|store|normal|error> <section or message>"
// SWAPDEMO_DIE    "<write|start|delete>:<file name>:<before|after>" kills the
//                 process at that point of the chain, as a crash would.

#include "exestore/store/ExeStore.h"
#include "exestore/store/StartupProtocol.h"
#include "platform/Paths.h"
#include "platform/testing/FakeServices.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

void record(const std::string& event, const std::string& detail)
{
    const char* log = std::getenv("SWAPDEMO_LOG");
    if (!log || !*log)
        return;
    const std::string line = platform::fileNameOf(platform::services().executablePath()) + " " + event + " " + detail
        + "\n";
    int fd = ::open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    [[maybe_unused]] auto n = ::write(fd, line.data(), line.size());
    ::close(fd);
}

// Real services that kill the process at the point SWAPDEMO_DIE names.
class DyingServices : public platform::testing::FakeServices {
public:
    DyingServices(std::string call, std::string file, bool after)
        : call_(std::move(call))
        , file_(std::move(file))
        , after_(after)
    {
        realPrograms = true;
    }

    void writeFile(const std::string& path, const platform::Bytes& data, platform::WriteMode mode) override
    {
        maybeDie("write", path, false);
        FakeServices::writeFile(path, data, mode);
        maybeDie("write", path, true);
    }
    void startProgram(const std::string& file, const std::string& parameters) override
    {
        maybeDie("start", file, false);
        FakeServices::startProgram(file, parameters);
        maybeDie("start", file, true);
    }
    void deleteFile(const std::string& path) override
    {
        maybeDie("delete", path, false);
        FakeServices::deleteFile(path);
        maybeDie("delete", path, true);
    }

private:
    void maybeDie(const char* call, const std::string& path, bool after)
    {
        if (call_ == call && file_ == platform::fileNameOf(path) && after_ == after)
            std::raise(SIGKILL);
    }

    std::string call_, file_;
    bool after_;
};

std::unique_ptr<DyingServices> installFaults()
{
    const char* setting = std::getenv("SWAPDEMO_DIE");
    if (!setting || !*setting)
        return nullptr;
    std::string text = setting;
    auto first = text.find(':'), last = text.rfind(':');
    if (first == std::string::npos || last == first)
        return nullptr;
    return std::make_unique<DyingServices>(text.substr(0, first), text.substr(first + 1, last - first - 1),
                                           text.substr(last + 1) == "after");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    auto faults = installFaults();
    try {
        exestore::RunStartupProtocol(argc, argv);
        if (platform::services().quitRequested()) {
            record("quit", "");
            return 0;
        }
        if (argc == 3 && std::string(argv[1]) == "--store") {
            exestore::StoreImageSection("JPG2", exestore::ScrambleBytes(exestore::ReadWholeFile(argv[2])));
            exestore::RestartThroughSwap();
            record("store", argv[2]);
            return 0;
        }
        record("normal", exestore::ScrambleBytes(exestore::ReadImageSection("JPG2")));
        return 0;
    } catch (const platform::Error& e) {
        record("error", e.what());
        return 1;
    }
}
