// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// A stop asked for from outside (SIGINT, SIGTERM; Ctrl+C), turned into a call on the event loop
// of the thread that watches for it, never inside the signal handler. Where the system lets a
// handler wake the loop (a self-pipe on POSIX; on Windows the console control handler, which
// runs on a thread of its own and posts to the loop) the loop sleeps until the signal comes;
// elsewhere a flag set by the handler is looked at a few times a second.

#include <QObject>

#include <functional>
#include <memory>

namespace ordivane::platform {

// Installs the handlers; `on_stop` runs on the calling thread's event loop after a signal.
// Destroying the object puts the default handlers back. One at a time per process.
std::unique_ptr<QObject> watch_stop_signals(std::function<void()> on_stop);

namespace generic {
std::unique_ptr<QObject> watch_stop_signals(std::function<void()> on_stop);
}

} // namespace ordivane::platform
