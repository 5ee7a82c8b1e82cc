// SPDX-License-Identifier: MIT
#include "LocalPorts.h"

#include "Fail.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

namespace webtest {

namespace {

// Finds and probes TCP ports on the loopback address with short-lived sockets, for which Loopback
// builds the address. FreePort gives the port up again before it returns, so the number is a hint
// and not a reservation; Accepts makes a real connection and drops it at once.
sockaddr_in Loopback(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    return address;
}

} // namespace

int FreePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        Fail("socket");
    sockaddr_in address = Loopback(0); // the system picks a free one
    socklen_t length = sizeof address;
    // Binding to port 0 lets the kernel choose; getsockname then writes the chosen number into
    // address, from which it is returned.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        Fail("cannot find a free port");
    }
    ::close(fd);
    return ntohs(address.sin_port);
}

bool Accepts(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        Fail("socket");
    sockaddr_in address = Loopback(port);
    // A refused connection is an ordinary answer here, not a failure.
    const bool accepted = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return accepted;
}

} // namespace webtest
