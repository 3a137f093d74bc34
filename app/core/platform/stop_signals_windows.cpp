// SPDX-License-Identifier: LicenseRef-Proprietary
// Windows: Ctrl+C and Ctrl+Break reach a console control handler, which the system calls on a
// thread of its own; the handler posts the stop to the watching thread's event loop, so an idle
// process sleeps until the key is pressed.
#include "app/core/platform/stop_signals.h"

#include <QMetaObject>

#include <windows.h>

#include <mutex>

namespace ordivane::platform {

namespace {

class ConsoleWatch;

std::mutex watch_mutex;
ConsoleWatch* installed = nullptr; // guarded by watch_mutex

class ConsoleWatch final : public QObject {
public:
    explicit ConsoleWatch(std::function<void()> on_stop) : on_stop_(std::move(on_stop)) {
        {
            const std::lock_guard lock(watch_mutex);
            installed = this;
        }
        ::SetConsoleCtrlHandler(&ConsoleWatch::handle, TRUE);
    }
    ~ConsoleWatch() override {
        ::SetConsoleCtrlHandler(&ConsoleWatch::handle, FALSE);
        // A handler already running finishes its post under the lock before this goes; the
        // event it posted is dropped with the object.
        const std::lock_guard lock(watch_mutex);
        installed = nullptr;
    }
    ConsoleWatch(const ConsoleWatch&) = delete;
    ConsoleWatch& operator=(const ConsoleWatch&) = delete;

private:
    // The keys a POSIX terminal turns into SIGINT; closing the console, logging off and shutting
    // down keep the system's handling (the process ends), as they did with the C library's.
    static BOOL WINAPI handle(DWORD event) {
        if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) {
            return FALSE;
        }
        const std::lock_guard lock(watch_mutex);
        if (installed == nullptr) {
            return FALSE;
        }
        ConsoleWatch* watch = installed;
        QMetaObject::invokeMethod(
            watch,
            [watch] {
                if (watch->on_stop_) {
                    watch->on_stop_();
                }
            },
            Qt::QueuedConnection);
        return TRUE;
    }

    std::function<void()> on_stop_;
};

} // namespace

std::unique_ptr<QObject> watch_stop_signals(std::function<void()> on_stop) {
    return std::make_unique<ConsoleWatch>(std::move(on_stop));
}

} // namespace ordivane::platform
