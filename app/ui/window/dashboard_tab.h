// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// The Dashboard tab: folders, mode and quick options (its part of the settings record), the
// run's status and counters, the Start / Stop / History buttons and the activity feed.

#include <QString>
#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTimer;

namespace ordivane {
struct Settings;
}

namespace ordivane::ui {

class WatchFolderList;

class DashboardTab final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DashboardTab)

public:
    explicit DashboardTab(QWidget* parent = nullptr);

    // The Dashboard's values of the record.

    QString watch_folder() const;
    QString output_folder() const;
    void set_watch_folder(const QString& folder);
    void set_output_folder(const QString& folder);
    // The first folder's on/off switch.
    QCheckBox* first_folder_switch() const { return first_folder_switch_; }
    // The folders after the first.
    WatchFolderList* more_folders() const { return more_folders_; }
    // Which folders the running watch lists at every interval ("polling every N s"); empty hides it.
    void set_polling_note(const QString& text);
    bool continuous_selected() const;
    bool notifications_enabled() const;

    void set_status(const QString& text);
    QString status() const;
    void set_counters(qint64 processed, qint64 duplicates, qint64 errors);
    // The run buttons: Start when idle, Stop while running, neither while stopping.
    enum class Buttons { idle, running, stopping };
    void set_buttons(Buttons state);
    void show_progress(int maximum);
    void set_progress(int value);
    void hide_progress();

    // Puts `line` on top of the feed, which keeps the newest 100 lines.
    void add_feed_line(const QString& line);

Q_SIGNALS:
    void browse_watch_folder();
    void browse_output_folder();
    void start_requested();
    void stop_requested();
    void history_requested();
    void auto_organize_toggled(bool on);

private:
    QWidget* create_folder_group();
    QWidget* create_mode_group();
    QWidget* create_quick_options_group();
    QWidget* create_status_group();
    QWidget* create_activity_group();

    QLineEdit* folder_input_ = nullptr;
    QLineEdit* output_input_ = nullptr;
    QCheckBox* first_folder_switch_ = nullptr;
    WatchFolderList* more_folders_ = nullptr;
    QLabel* polling_label_ = nullptr;
    QCheckBox* organize_existing_check_ = nullptr;
    QButtonGroup* mode_button_group_ = nullptr;
    QRadioButton* continuous_mode_ = nullptr;
    QRadioButton* batch_mode_ = nullptr;
    QCheckBox* duplicate_check_ = nullptr;
    QCheckBox* ai_check_ = nullptr;
    QCheckBox* auto_organize_check_ = nullptr;
    QCheckBox* notification_check_ = nullptr;
    QLabel* status_label_ = nullptr;
    QLabel* stats_label_ = nullptr;
    QProgressBar* progress_bar_ = nullptr;
    QPushButton* start_btn_ = nullptr;
    QPushButton* stop_btn_ = nullptr;
    QListWidget* activity_list_ = nullptr;
    // Lines put on the feed in quick succession are painted together when it runs out.
    QTimer* feed_repaint_ = nullptr;
};

} // namespace ordivane::ui
