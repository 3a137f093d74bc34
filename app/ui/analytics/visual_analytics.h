// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// The analytics dashboard: a banner, a control row (time range, summary, Export, Refresh),
// four KPI cards and three charts (files per category, storage per category, files per day
// of the chosen range). Built without Qt Charts it shows a box-drawn text rendering of the
// per-category figures instead. It refreshes itself every 30 seconds, on a range change and
// on Refresh; Export writes a JSON snapshot of the statistics.

#include "app/core/common/clock.h"
#include "app/core/database/store_service.h"

#include <QDate>
#include <QFrame>
#include <QList>
#include <QWidget>

class QComboBox;
class QLabel;
class QTextEdit;
class QTimer;
class QVBoxLayout;

namespace ordivane::ui {

struct TimelinePoint;

// The first day of the recorded history (the older of the first operation and the first
// statistics row); invalid for an empty store.
QDate first_recorded_day(const FirstActivity& first);

class DialogService;
class ChartPanel;
class StoreReads;

// A KPI card: an icon, a large value in the accent colour and a title under it.
class StatCard final : public QFrame {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StatCard)

public:
    StatCard(const QString& icon, const QString& title, const QString& value, const QString& color,
             QWidget* parent = nullptr);

    void update_value(const QString& text);

    QString color() const { return color_; }
    QLabel* value_label() const { return value_label_; }

private:
    QString color_;
    QLabel* value_label_ = nullptr;
};

class VisualAnalytics final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(VisualAnalytics)

public:
    // The store's service, its reads and the dialog service are borrowed and must outlive the
    // dashboard; `clock` dates the export and its proposed file name.
    VisualAnalytics(StoreService& store, StoreReads& reads, DialogService& dialogs, QWidget* parent = nullptr,
                    const Clock& clock = SystemClock::instance());
    ~VisualAnalytics() override;

    // Asks the store for the selected range; cards and charts follow when it answers.
    void update_charts();
    // Whether an answer of the store (a refresh, an export) is still on its way.
    bool refreshing() const { return pending_ > 0; }
    // `days`: what the speed divides by, the days the selected range covers.
    void update_kpi_cards(const QList<CategorySummaryRow>& summary, int days);
    void export_data();

    static constexpr bool charts_available() {
#ifdef ORDIVANE_WITH_CHARTS
        return true;
#else
        return false;
#endif
    }

    const QList<StatCard*>& stat_cards() const {
        return stat_cards_;
    }
    QComboBox* time_range() const {
        return time_range_;
    }
    QLabel* summary_label() const {
        return summary_label_;
    }
    QTimer* timer() const {
        return timer_;
    }
    // Only in the build without charts; null otherwise.
    QTextEdit* stats_text() const {
        return stats_text_;
    }
#ifdef ORDIVANE_WITH_CHARTS
    ChartPanel* category_chart() const {
        return category_chart_;
    }
    ChartPanel* storage_chart() const {
        return storage_chart_;
    }
    ChartPanel* timeline_chart() const {
        return timeline_chart_;
    }
#endif

Q_SIGNALS:
    // The cards and charts show the store's latest answer.
    void refreshed();

private:
    void show_figures(const StatisticsSnapshot& snapshot, int days);
    void settled();
    void write_export(const QString& file_path, const StatisticsExport& figures);
    QWidget* create_header();
    QWidget* create_controls();
    QWidget* create_kpi_cards();
    QWidget* create_charts_section();
    QWidget* create_text_fallback();
    int selected_days() const;
    void draw_charts(const QList<CategorySummaryRow>& summary, const QList<TimelinePoint>& points);

    StoreService& store_;
    StoreReads& reads_;
    DialogService& dialogs_;
    const Clock& clock_;
    int pending_ = 0;
    QList<StatCard*> stat_cards_;
    QComboBox* time_range_ = nullptr;
    QLabel* summary_label_ = nullptr;
    QTimer* timer_ = nullptr;
    QTextEdit* stats_text_ = nullptr;
    ChartPanel* category_chart_ = nullptr;
    ChartPanel* storage_chart_ = nullptr;
    ChartPanel* timeline_chart_ = nullptr;
};

} // namespace ordivane::ui
