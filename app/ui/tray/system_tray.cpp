// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/ui/tray/system_tray.h"

#include "app/core/common/logger.h"
#include "app/ui/common/locale_format.h"
#include "app/ui/common/theme.h"
#include "app/version.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygon>
#include <QTabWidget>
#include <QWidget>

#include <cmath>

namespace ordivane::ui {

namespace {

// Puts the application in the system tray: it finds or draws an icon, builds the menu, and turns
// clicks into signals or window changes. Construction runs the whole setup; when that fails the
// icon pointer stays null, and the methods that need the icon or its menu check it first.
// Notifications pass through an optional sink before they reach the balloon. The monitoring flag
// follows what the owner reports, not what the user clicks.
constexpr int BALLOON_MS = 5000;

QString app_name() {
    return QString::fromUtf8(version::APP_NAME);
}

// The icon is drawn on a 64-unit grid; every measure is scaled and rounded down so the small
// sizes stay crisp and match the pixel table exactly.
int grid(double units, double scale) {
    // At 16 pixels the scale is 0.25, so 6 units give 1.5 and become 1, and 18 units give 4.5 and
    // become 4.
    return static_cast<int>(std::floor(units * scale));
}

// Draws a folder with a tick. Details are left out at sizes where they would blur into each other.
QImage draw_generated_icon(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const double s = size / 64.0;

    QLinearGradient gradient(0, 0, 0, size);
    gradient.setColorAt(0, QColor(QStringLiteral("#0078d7")));
    gradient.setColorAt(1, QColor(QStringLiteral("#005a9e")));
    // At 16 pixels 2 units round down to 0, which Qt takes as a cosmetic pen; the minimum keeps a
    // real width of 1.
    const QPen outline(QColor(QStringLiteral("#003d6b")), std::max(1, grid(2, s)));

    painter.setPen(outline);
    painter.setBrush(gradient);
    const int radius = grid(4, s);
    painter.drawRoundedRect(QRect(grid(6, s), grid(18, s), grid(52, s), grid(38, s)), radius, radius);

    painter.setBrush(QColor(QStringLiteral("#0078d7")));
    // The tab stands on the body's top edge at 18 units and slopes down on its right side. It
    // keeps the outline pen set above; only the brush has changed.
    const QPolygon tab({QPoint(grid(6, s), grid(18, s)), QPoint(grid(6, s), grid(12, s)),
                        QPoint(grid(28, s), grid(12, s)), QPoint(grid(32, s), grid(18, s))});
    painter.drawPolygon(tab);

    if (size >= 24) {
        // At 24 and 32 pixels 3 units round down to 1, so the minimum of 2 decides the width
        // there.
        QPen check(QColor(QStringLiteral("#ffffff")), std::max(2, grid(3, s)), Qt::SolidLine, Qt::RoundCap);
        painter.setPen(check);
        // Both strokes share the point (28, 43), so the tick has no gap after rounding: at 24
        // pixels it runs (7, 13), (10, 16), (16, 10).
        painter.drawLine(QPoint(grid(20, s), grid(35, s)), QPoint(grid(28, s), grid(43, s)));
        painter.drawLine(QPoint(grid(28, s), grid(43, s)), QPoint(grid(44, s), grid(27, s)));
    }
    if (size >= 32) {
        // At 32 pixels the three dots land on (24, 11), (26, 13) and (25, 15), still separate
        // pixels.
        painter.setPen(QPen(QColor(QStringLiteral("#ffb900")), std::max(1, grid(2, s))));
        painter.drawPoint(QPoint(grid(48, s), grid(22, s)));
        painter.drawPoint(QPoint(grid(52, s), grid(26, s)));
        painter.drawPoint(QPoint(grid(50, s), grid(30, s)));
    }
    return image;
}

} // namespace

bool QtTrayPlatform::is_system_tray_available() const {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void QtTrayPlatform::show_message(QSystemTrayIcon& icon, const QString& title, const QString& message,
                                  const QIcon& picture, int msecs) {
    icon.showMessage(title, message, picture, msecs);
}

// `platform` is held by reference and must outlive this object.
SystemTrayManager::SystemTrayManager(QObject* app, QWidget* main_window, QTabWidget* tabs, TrayPlatform& platform,
                                     const QString& program_root)
    : QObject(app), main_window_(main_window), tabs_(tabs), platform_(platform), program_root_(program_root) {
    setup_tray();
}

// The icon belongs to the main window too. If the window went first, the guarded pointer is
// already null and the delete does nothing.
SystemTrayManager::~SystemTrayManager() {
    delete tray_icon_.data();
}

// Leaves tray_icon_ null on each failure path, which is how the other methods know that there is
// no tray.
void SystemTrayManager::setup_tray() {
    try {
        if (!platform_.is_system_tray_available()) {
            app_logger().warn("System tray not available on this system");
            return;
        }
        const QIcon icon = create_icon();
        if (icon.isNull()) {
            app_logger().error("❌ Failed to create icon - icon is null");
            return;
        }
        // The icon must exist before create_menu(), which attaches the menu only to an existing
        // icon.
        tray_icon_ = new QSystemTrayIcon(icon, main_window_);
        tray_icon_->setToolTip(app_name());
        create_menu();
        connect(tray_icon_.data(), &QSystemTrayIcon::activated, this, &SystemTrayManager::on_tray_activated);
        tray_icon_->setVisible(true);
        tray_icon_->show();
        if (tray_icon_->isVisible()) {
            app_logger().info("✅ System tray icon is displayed");
        } else {
            app_logger().warn("System tray icon created but not visible");
        }
    } catch (const std::exception& e) {
        log_error_with_trace(std::string("Failed to setup system tray: ") + e.what(), e);
        // Deleting the icon also clears the guarded pointer, so a half-finished setup looks the
        // same as no tray.
        delete tray_icon_.data();
    }
}

// Tries the program folder, then the installed location, then a drawn icon. A file that exists but
// cannot be decoded also ends in the drawn icon.
QIcon SystemTrayManager::create_icon() {
    QString icon_path = QDir(program_root_).filePath(QStringLiteral("app/resources/icon.png"));
    app_logger().info("Looking for tray icon at: {}", icon_path.toStdString());
    if (!QFileInfo::exists(icon_path)) {
        // An installed program has no app folder beside it; its icon is in the prefix.
        const QString installed = installed_icon_path(program_root_);
        if (!QFileInfo::exists(installed)) {
            app_logger().info("Icon file not found at {}, generating default icon", icon_path.toStdString());
            return generate_default_icon();
        }
        app_logger().info("Icon file not found at {}, using the installed icon {}", icon_path.toStdString(),
                          installed.toStdString());
        icon_path = installed;
    }
    const QPixmap pixmap(icon_path);
    if (pixmap.isNull()) {
        app_logger().warn("Failed to load pixmap from {}", icon_path.toStdString());
        return generate_default_icon();
    }
    QIcon icon;
    // Each size is scaled from the full picture, not from the size before, so losses don't add up.
    // A picture that is not square keeps its shape: 64x32 becomes 16x8 at size 16.
    for (const int size : {32, 16, 24, 32, 48}) {
        icon.addPixmap(pixmap.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    app_logger().info("✅ Custom icon loaded from {}", icon_path.toStdString());
    return icon;
}

QIcon SystemTrayManager::generate_default_icon() {
    try {
        QIcon icon;
        for (const int size : {16, 24, 32, 48}) {
            icon.addPixmap(QPixmap::fromImage(draw_generated_icon(size)));
        }
        app_logger().info("Generated professional custom tray icon with multiple sizes");
        return icon;
    } catch (const std::exception& e) {
        log_error_with_trace(std::string("Failed to generate custom icon: ") + e.what(), e);
        return generate_simple_fallback_icon();
    }
}

// Last resort when drawing the normal icon throws: a blue disc with two letters. If this throws as
// well, the result is a null icon, and setup_tray() stops there.
QIcon SystemTrayManager::generate_simple_fallback_icon() {
    try {
        QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            // The inner block ends the painter before the image is converted below.
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0, 120, 215));
            painter.drawEllipse(QRect(2, 2, 60, 60));
            painter.setPen(Qt::white);
            QFont font(QStringLiteral("Arial"), 20);
            font.setBold(true);
            painter.setFont(font);
            painter.drawText(QRect(0, 0, 64, 64), Qt::AlignCenter, QStringLiteral("OV"));
        }
        app_logger().info("Created simple fallback icon");
        return QIcon(QPixmap::fromImage(image));
    } catch (const std::exception& e) {
        app_logger().error("Failed to generate simple icon: {}", e.what());
        return {};
    }
}

// The icon does not take ownership of its context menu, so menu_ keeps it alive. The actions
// belong to the menu; show_action_ and monitor_action_ are kept because their texts change later.
void SystemTrayManager::create_menu() {
    menu_ = std::make_unique<QMenu>();

    QAction* header = menu_->addAction(app_name());
    // Disabled, so the application's name serves as a heading and cannot be clicked.
    header->setEnabled(false);
    QFont bold = header->font();
    bold.setBold(true);
    header->setFont(bold);
    menu_->addSeparator();

    show_action_ = menu_->addAction(tr("Show Window"));
    connect(show_action_, &QAction::triggered, this, &SystemTrayManager::toggle_window);
    menu_->addSeparator();

    monitor_action_ = menu_->addAction(tr("Start Monitoring"));
    connect(monitor_action_, &QAction::triggered, this, &SystemTrayManager::toggle_monitoring);
    menu_->addSeparator();

    QMenu* quick = menu_->addMenu(tr("Quick Actions"));
    connect(quick->addAction(tr("Open Watch Folder")), &QAction::triggered, this,
            &SystemTrayManager::open_watch_folder);
    connect(quick->addAction(tr("Open Output Folder")), &QAction::triggered, this,
            &SystemTrayManager::open_output_folder);
    quick->addSeparator();
    // The numbers here and below are positions in the tab widget (1 Settings, 2 Statistics, 4
    // Logs), so reordering the tabs means changing them too.
    connect(quick->addAction(tr("View Statistics")), &QAction::triggered, this, [this] { show_window_and_tab(2); });
    connect(quick->addAction(tr("View Logs")), &QAction::triggered, this, [this] { show_window_and_tab(4); });
    menu_->addSeparator();

    connect(menu_->addAction(tr("Settings")), &QAction::triggered, this, [this] { show_window_and_tab(1); });
    menu_->addSeparator();
    connect(menu_->addAction(tr("Exit")), &QAction::triggered, this, &SystemTrayManager::exit_app);

    if (tray_icon_) {
        tray_icon_->setContextMenu(menu_.get());
    }
}

// A single click toggles the window, while a double click only asks to show it. Other reasons,
// such as the context menu, are ignored here.
void SystemTrayManager::on_tray_activated(QSystemTrayIcon::ActivationReason reason) {
    if (reason == QSystemTrayIcon::Trigger) {
        toggle_window();
    } else if (reason == QSystemTrayIcon::DoubleClick) {
        Q_EMIT show_window();
    }
}

// Hides the window directly but only asks for it to be shown: whoever handles show_window does the
// showing. The menu text names the next click's effect, so it changes with each toggle.
void SystemTrayManager::toggle_window() {
    if (!tray_icon_ || !main_window_) {
        return;
    }
    if (main_window_->isVisible()) {
        main_window_->hide();
        show_action_->setText(tr("Show Window"));
        show_notification(tr("Minimized to Tray"), tr("Ordivane is running in the background"));
    } else {
        Q_EMIT show_window();
        show_action_->setText(tr("Hide to Tray"));
    }
}

// The show request goes out first; the tab is then selected if there is a tab widget.
void SystemTrayManager::show_window_and_tab(int index) {
    Q_EMIT show_window();
    if (tabs_) {
        tabs_->setCurrentIndex(index);
    }
}

// Only emits a request. The flag and the menu text change when update_monitoring_state() is
// called, so a start that never happens does not leave "Stop Monitoring" in the menu.
void SystemTrayManager::toggle_monitoring() {
    if (is_monitoring_) {
        Q_EMIT stop_monitoring();
    } else {
        Q_EMIT start_monitoring();
    }
}

void SystemTrayManager::set_start_text(const QString& text) {
    // Stored even during a run or without a tray; update_monitoring_state(false) puts it in the
    // menu afterwards.
    start_text_ = text;
    if (tray_icon_ && !is_monitoring_) {
        monitor_action_->setText(start_text_);
    }
}

void SystemTrayManager::update_monitoring_state(bool monitoring) {
    // Recorded before the tray check, so is_monitoring() is right even without an icon.
    is_monitoring_ = monitoring;
    if (!tray_icon_) {
        return;
    }
    monitor_action_->setText(monitoring ? tr("Stop Monitoring") : start_text_);
    tray_icon_->setToolTip(monitoring ? tr("Ordivane (Active)") : tr("Ordivane (Stopped)"));
}

void SystemTrayManager::show_notification(const QString& title, const QString& message, MessageKind kind) {
    if (sink_) {
        // A sink that wants the balloon must call show_balloon(); calling show_notification() from
        // it would come straight back here.
        sink_(title, message, kind);
        return;
    }
    show_balloon(title, message, kind);
}

// Drops the message with a debug line when the icon is missing or hidden, and logs an exception
// instead of passing it on, so a notification cannot interrupt the caller's work.
void SystemTrayManager::show_balloon(const QString& title, const QString& message, MessageKind) {
    try {
        if (!tray_icon_ || !tray_icon_->isVisible()) {
            app_logger().debug("Tray icon not visible, skipping notification");
            return;
        }
        // The balloon always shows the application's own icon, whatever the kind.
        platform_.show_message(*tray_icon_, title, message, tray_icon_->icon(), BALLOON_MS);
    } catch (const std::exception& e) {
        app_logger().warn("Failed to show notification: {}", e.what());
    }
}

void SystemTrayManager::show_file_processed(const QString& filename, bool success, const QString& category) {
    if (success) {
        // Both values go in with one arg() call, so a "%2" inside a file name stays as it is
        // instead of being replaced by the category.
        show_notification(tr("File Organized"), QStringLiteral("%1 -> %2").arg(filename, category));
    } else {
        show_notification(tr("Error"), tr("Failed to organize: %1").arg(filename), MessageKind::warning);
    }
}

QString SystemTrayManager::batch_complete_text(int total, int success) {
    // An empty batch counts as 0 percent, which avoids dividing by zero. The cast keeps the
    // fraction: 7 of 8 gives 87.5, where integer division would give 0.
    const double rate = total > 0 ? static_cast<double>(success) / total * 100.0 : 0.0;
    return tr("Organized %1/%2 files (%3% success)").arg(success).arg(total).arg(locale_format::decimal(rate, 1));
}

// The third count is not used: the text gives successes, total and rate.
void SystemTrayManager::show_batch_complete(int total, int success, int) {
    show_notification(tr("Batch Complete"), batch_complete_text(total, success));
}

// Can be called again, since deleting the icon clears the guarded pointer and the next call
// returns at once. The menu stays until this object is destroyed.
void SystemTrayManager::cleanup() {
    if (!tray_icon_) {
        return;
    }
    tray_icon_->hide();
    delete tray_icon_.data();
    app_logger().info("System tray cleaned up");
}

} // namespace ordivane::ui
