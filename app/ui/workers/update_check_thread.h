// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// Runs one update check off the GUI thread and reports its outcome as a signal.

#include "app/core/updater/updater.h"

#include <QThread>

#include <atomic>
#include <functional>
#include <memory>

namespace ordivane::ui {

using UpdateCheckerFactory = std::function<std::unique_ptr<UpdateChecker>()>;

class UpdateCheckThread final : public QThread {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UpdateCheckThread)

public:
    // `show_no_update` is true for a check the user asked for: it skips the daily throttle and
    // reports "no update" too. `make_checker` builds the checker on the check thread.
    explicit UpdateCheckThread(bool show_no_update = false, UpdateCheckerFactory make_checker = {},
                               QObject* parent = nullptr);

    // Only clears the flag: a request under way is not interrupted, its result still arrives.
    void stop() { is_running_.store(false); }
    bool show_no_update() const { return show_no_update_; }

Q_SIGNALS:
    void update_found(const ordivane::UpdateInfo& info);
    void no_update();
    void check_failed(const QString& error);

protected:
    void run() override;

private:
    const bool show_no_update_;
    UpdateCheckerFactory make_checker_;
    std::atomic<bool> is_running_{true};
};

} // namespace ordivane::ui
