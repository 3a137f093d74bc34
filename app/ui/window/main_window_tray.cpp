// SPDX-License-Identifier: LicenseRef-Proprietary
// The system tray integration of the window.

#include "app/ui/window/main_window.h"

#include "app/core/common/logger.h"
#include "app/ui/common/theme.h"
#include "app/ui/tray/desktop_notifier.h"
#include "app/ui/tray/system_tray.h"
#include "app/ui/window/dashboard_tab.h"

#include <QAction>
#include <QApplication>
#include <QRadioButton>

namespace ordivane::ui {

// The platform comes from environment_ when one is set there; otherwise a QtTrayPlatform is
// created and owned by own_tray_platform_, since the manager is given it by reference and not as
// an owner. When no tray can be had, tray_manager_ stays null and the window works without it,
// which is why the other methods here test tray_manager_ before using it.
void MainWindow::setup_system_tray() {
    TrayPlatform* platform = environment_.tray_platform;
    if (!platform) {
        own_tray_platform_ = std::make_unique<QtTrayPlatform>();
        platform = own_tray_platform_.get();
    }
    if (!platform->is_system_tray_available()) {
        app_logger().warn("System tray not available on this system");
        return;
    }
    try {
        const QString root = environment_.program_root.isEmpty() ? program_folder() : environment_.program_root;
        auto* manager = new SystemTrayManager(qApp, this, tabs_, *platform, root);
        // Stored before the connections are made, so that the catch block can delete a manager
        // whose setup broke off halfway. If the constructor itself throws, the pointer is still
        // null and the delete does nothing.
        tray_manager_ = manager;
        connect(manager, &SystemTrayManager::show_window, this, &MainWindow::show_from_tray);
        connect(manager, &SystemTrayManager::hide_window, this, &QWidget::hide);
        connect(manager, &SystemTrayManager::start_monitoring, this, &MainWindow::start_monitoring);
        connect(manager, &SystemTrayManager::stop_monitoring, this, &MainWindow::stop_monitoring);
        connect(manager, &SystemTrayManager::exit_app, this, &MainWindow::exit_application);
        connect(manager, &SystemTrayManager::open_watch_folder, this, &MainWindow::open_watch_folder_location);
        connect(manager, &SystemTrayManager::open_output_folder, this, &MainWindow::open_output_folder_location);
        // The start action says what Start will do: the mode chosen on the Dashboard.
        if (auto* batch = findChild<QRadioButton*>(QStringLiteral("batch_mode"))) {
            const auto name_start = [manager](bool batch_selected) {
                manager->set_start_text(batch_selected ? tr("Start Batch Organization") : tr("Start Monitoring"));
            };
            // toggled fires only on a change, so the text for the mode already selected has to be
            // set once by hand.
            name_start(batch->isChecked());
            // The manager is the context object: the connection ends with it, so the raw pointer
            // in the lambda is not used after its deletion.
            connect(batch, &QRadioButton::toggled, manager, name_start);
        }
        app_logger().info("System tray integration enabled");
        // The tray's own notifications ("Minimized to Tray") go the way of every other one.
        manager->set_notification_sink(
            [this](const QString& title, const QString& message, SystemTrayManager::MessageKind kind) {
                // Kinds other than warning become false here, and notify turns the flag back into
                // warning or information for the balloon.
                notify(title, message, kind == SystemTrayManager::MessageKind::warning);
            });
    } catch (const std::exception& e) {
        log_error_with_trace(std::string("Could not setup system tray: ") + e.what(), e);
        delete tray_manager_.data();
    }
}

void MainWindow::notify(const QString& title, const QString& message, bool warning) {
    if (!dashboard_->notifications_enabled()) {
        app_logger().debug("Desktop notifications are off: \"{}\" not shown", title.toStdString());
        return;
    }
    // Captures copies and the guarded tray pointer instead of this, so it can run after notify has
    // returned. Without a tray it does nothing.
    const auto balloon = [tray = tray_manager_, title, message, warning] {
        if (tray) {
            tray->show_balloon(title, message,
                               warning ? SystemTrayManager::MessageKind::warning
                                       : SystemTrayManager::MessageKind::information);
        }
    };
    if (desktop_notifier_->service_available()) {
        desktop_notifier_->send(title, message, warning, balloon);
    } else {
        balloon();
    }
}

void MainWindow::announce_start() {
    // Its words point at the tray icon: without one there is nothing to point at.
    if (tray_manager_ && tray_manager_->tray_icon()) {
        notify(tr("Ordivane Started"), tr("Application is ready. Click tray icon to access controls."));
    }
}

void MainWindow::show_from_tray() {
    show();
    raise();
    activateWindow();
    // The window is visible now, so the tray action has to offer the opposite.
    if (tray_manager_ && tray_manager_->show_action()) {
        tray_manager_->show_action()->setText(tr("📦 Hide to Tray"));
    }
}

// Stays hidden only if the tray icon exists to bring the window back. A login start without an
// icon shows the window like a normal start.
void MainWindow::show_at_start(bool login_start) {
    if (login_start && tray_manager_ && tray_manager_->tray_icon()) {
        app_logger().info("Started at login: running in the tray");
        return;
    }
    show();
}

void MainWindow::bring_to_front() {
    // Only the minimized bit is cleared, so a window that was maximized before it was minimized
    // comes back maximized. show() alone would leave it minimized.
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show_from_tray();
}

} // namespace ordivane::ui
