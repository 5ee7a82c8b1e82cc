// SPDX-License-Identifier: MIT
#pragma once
// TCP ports on 127.0.0.1 for the servers a test starts.

namespace webtest {

// A free TCP port on 127.0.0.1 at the time of the call (another process may
// take it before the server binds it: a server started on it is tried again
// on a new one when it does not come up).
int FreePort();

// True when something accepts a connection on 127.0.0.1:port.
bool Accepts(int port);

} // namespace webtest
