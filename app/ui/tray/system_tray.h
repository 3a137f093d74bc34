// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// The tray icon with its menu and the application's balloon notifications. The window creates
// it when the desktop offers a tray and talks to it through its signals and operations.

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QSystemTrayIcon>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QTabWidget;
class QWidget;

namespace ordivane::ui {

// What the desktop offers; the application uses QtTrayPlatform, tests a scripted one.
class TrayPlatform {
public:
    virtual ~TrayPlatform() = default;
    virtual bool is_system_tray_available() const = 0;
    virtual void show_message(QSystemTrayIcon& icon, const QString& title, const QString& message, const QIcon& picture,
                              int msecs) = 0;
};

class QtTrayPlatform final : public TrayPlatform {
public:
    bool is_system_tray_available() const override;
    void show_message(QSystemTrayIcon& icon, const QString& title, const QString& message, const QIcon& picture,
                      int msecs) override;
};

class SystemTrayManager final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SystemTrayManager)

public:
    enum class MessageKind { information, warning };

    // `program_root` is the folder that holds the "app" folder (where app/resources/icon.png lives).
    SystemTrayManager(QObject* app, QWidget* main_window, QTabWidget* tabs, TrayPlatform& platform,
                      const QString& program_root);
    ~SystemTrayManager() override;

    void setup_tray();
    QIcon create_icon();
    QIcon generate_default_icon();
    QIcon generate_simple_fallback_icon();
    void create_menu();

    void on_tray_activated(QSystemTrayIcon::ActivationReason reason);
    void toggle_window();
    void show_window_and_tab(int index);
    void toggle_monitoring();
    void update_monitoring_state(bool monitoring);
    // What the start action says while nothing runs: the selected mode's start ("Start
    // Monitoring", "Start Batch Organization").
    void set_start_text(const QString& text);
    // Every notification of the tray and the window goes here: to the sink when one is set (the
    // window's, which obeys the Desktop Notifications switch and prefers the desktop's service),
    // else straight to the balloon.
    void show_notification(const QString& title, const QString& message, MessageKind kind = MessageKind::information);
    using NotificationSink = std::function<void(const QString& title, const QString& message, MessageKind kind)>;
    void set_notification_sink(NotificationSink sink) { sink_ = std::move(sink); }
    // The tray icon's own balloon.
    void show_balloon(const QString& title, const QString& message, MessageKind kind = MessageKind::information);
    void show_file_processed(const QString& filename, bool success, const QString& category);
    void show_batch_complete(int total, int success, int failed);
    void cleanup();

    QSystemTrayIcon* tray_icon() const { return tray_icon_.data(); }
    QMenu* menu() const { return menu_.get(); }
    QAction* show_action() const { return show_action_; }
    QAction* monitor_action() const { return monitor_action_; }
    bool is_monitoring() const { return is_monitoring_; }

    // The text of the batch-complete balloon, shared with tests.
    static QString batch_complete_text(int total, int success);

Q_SIGNALS:
    void show_window();
    void hide_window();
    void start_monitoring();
    void stop_monitoring();
    void exit_app();
    void open_watch_folder();
    void open_output_folder();

private:
    QWidget* main_window_;
    QTabWidget* tabs_;
    TrayPlatform& platform_;
    QString program_root_;
    // Parented to the window (which may be destroyed first), hence a guarded pointer.
    QPointer<QSystemTrayIcon> tray_icon_;
    std::unique_ptr<QMenu> menu_;
    QAction* show_action_ = nullptr;
    QAction* monitor_action_ = nullptr;
    bool is_monitoring_ = false;
    QString start_text_ = tr("Start Monitoring");
    NotificationSink sink_;
};

} // namespace ordivane::ui
