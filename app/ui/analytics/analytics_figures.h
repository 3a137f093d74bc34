// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// The analytics dashboard's decisions, kept free of widgets so both builds (with and without
// Qt Charts) test them directly: the time ranges, the KPI figures and their texts, the data
// behind each chart, the tick rule of the timeline and the text rendering used without charts.

#include "app/core/database/database.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace ordivane::ui {

// The time-range entries in combo-box order, with the days asked of get_statistics.
struct TimeRange {
    QString label;
    int days = 0;
};
const QList<TimeRange>& time_ranges();
inline constexpr int initial_time_range_index = 2; // "Last 30 Days"
inline constexpr int export_statistics_days = 365;

// Chart palette; element i of a chart takes palette_color(i).
const QStringList& chart_palette();
QString palette_color(qsizetype index);

// 1234567 -> "1,234,567"; negative values keep their sign in front.
QString group_thousands(qint64 value);

// The statistics rows of the `days` local days that end with `today` (today counts as one).
QList<StatisticsRow> rows_in_range(const QList<StatisticsRow>& rows, int days, const QDate& today);
// The rows summed per category, most files first; equal counts by name.
QList<CategorySummaryRow> summarize(const QList<StatisticsRow>& rows);
// The days a range really covers: its own length, but never more days than have passed since
// the first recorded activity (`first_day`, invalid when nothing was ever recorded), so "All
// Time" does not spread a week's files over 10000 days.
int covered_days(int days, const QDate& first_day, const QDate& today);

// The four KPI figures of one time range.
struct KpiFigures {
    qint64 total_files = 0;
    qint64 total_bytes = 0;
    qsizetype categories = 0;
    double total_mb = 0.0;
    double speed_per_day = 0.0; // total files over the days the range covers
};
KpiFigures compute_kpis(const QList<CategorySummaryRow>& summary, int days = 1);

// "1 category", "3 categories"
QString categories_text(qsizetype count);
// What the figures say when nothing was organized in the range.
QString no_files_text();
// "📊 1,234 files  •  💾 1.5 MB  •  📁 3 categories", or no_files_text() for an empty range.
QString summary_text(const KpiFigures& figures);
// The card texts in card order: files, storage, categories, speed.
QStringList card_texts(const KpiFigures& figures);

// Whether the pie and the bars have something to draw.
bool has_category_data(const QList<CategorySummaryRow>& summary);
bool has_storage_data(const QList<CategorySummaryRow>& summary);

// A pie wedge below this share of all files carries no label on the pie: the legend beside
// it names every wedge.
inline constexpr double pie_label_min_percent = 5.0;

// A chart gives at most this many categories a wedge or bar of their own; when there are more
// than one beyond, the rest share one "Other (n)" element at the end.
inline constexpr qsizetype chart_category_limit = 8;
// Longest name drawn on a chart, in characters; longer ones end in "…" (the tooltip has it all).
inline constexpr qsizetype chart_name_limit = 18;
QString chart_name(const QString& category);

// One pie wedge per summary row, in summary order; past the limit, the categories with the most
// files keep their wedge and the rest are summed into the "Other" wedge.
struct PieWedge {
    QString category;
    qint64 files = 0;
    double share = 0.0;  // percent of all files
    QString share_label; // "42.9%"
    QString label;       // the name drawn: chart_name(category)
    QString tooltip;     // full name, files and share; for "Other" each category it holds
};
QList<PieWedge> pie_wedges(const QList<CategorySummaryRow>& summary);

// Bars sorted by MB, largest first, equal sizes in summary order; bar i sits at position i
// counted from the bottom and takes palette colour i. Past the limit, the largest keep their
// bar and the rest are summed into the "Other" bar at the end.
struct StorageBar {
    QString category;
    double megabytes = 0.0;
    QString value_label; // "12.3 MB"
    QString label;       // the name drawn, distinct from every other bar's
    QString tooltip;     // full name and size; for "Other" each category it holds
};
QList<StorageBar> storage_bars(const QList<CategorySummaryRow>& summary);

// Files per date over the rows of the range, dates ascending as text.
struct TimelinePoint {
    QString date;
    qint64 files = 0;
};
QList<TimelinePoint> timeline_points(const QList<StatisticsRow>& rows);
// The same with every day from the range's first day (or, for a range longer than the
// recorded history, the first recorded day: `first_day` or the oldest row) to `today`, days
// without files as zero.
QList<TimelinePoint> timeline_points(const QList<StatisticsRow>& rows, int days, const QDate& first_day,
                                     const QDate& today);
bool has_timeline_data(const QList<TimelinePoint>& points);

// Every step-th date gets a tick: step = max(1, floor(n / 10)); ticks at 0, step, ... below n.
int tick_step(qsizetype date_count);
QList<int> tick_positions(qsizetype date_count);

// The empty-state texts of the three charts.
QString category_empty_text();
QString storage_empty_text();
QString timeline_empty_text();

// The box-drawn statistics shown instead of the charts when Qt Charts is not built in.
QString _render_text_stats(const QList<CategorySummaryRow>& summary);

} // namespace ordivane::ui
