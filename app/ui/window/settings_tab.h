// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// The Settings tab: limits, file types, advanced options and features (its part of the
// settings record), and the buttons of the store, the settings file and the update check.

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QDoubleSpinBox;
class QSpinBox;

namespace ordivane {
struct Settings;
}

namespace ordivane::ui {

class SettingsTab final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingsTab)

public:
    explicit SettingsTab(const QString& database_size_text, QWidget* parent = nullptr);

    // The login start is no part of the record: the desktop's own entry holds it.
    void show_autostart(bool enabled);
    void set_backup_folder(const QString& folder);

Q_SIGNALS:
    void view_history();
    void optimize_database();
    void clear_old_data();
    void save_config();
    void load_config();
    void reset_config();
    void check_for_updates();
    void show_about();
    // The user ticked or unticked "Start Ordivane when I log in".
    void autostart_toggled(bool enabled);
    void browse_backup_folder();
    // A switch that acts at once changed (visual analytics, detailed logging, content analysis).
    void live_setting_changed();

private:
    QSpinBox* max_size_spin_ = nullptr;
    QSpinBox* interval_spin_ = nullptr;
    QDoubleSpinBox* quiet_spin_ = nullptr;
    QLineEdit* filter_input_ = nullptr;
    QCheckBox* recursive_check_ = nullptr;
    QCheckBox* hidden_check_ = nullptr;
    QCheckBox* backup_check_ = nullptr;
    QLineEdit* backup_folder_input_ = nullptr;
    QCheckBox* log_detail_check_ = nullptr;
    QCheckBox* content_analysis_check_ = nullptr;
    QCheckBox* rules_engine_check_ = nullptr;
    QCheckBox* visual_analytics_check_ = nullptr;
    QCheckBox* preview_check_ = nullptr;
    QComboBox* duplicate_action_combo_ = nullptr;
    QCheckBox* keep_shortest_check_ = nullptr;
    QCheckBox* autostart_check_ = nullptr;
    QLabel* db_size_label_ = nullptr;
};

} // namespace ordivane::ui
