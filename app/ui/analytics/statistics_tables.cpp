// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/ui/analytics/statistics_tables.h"

#include "app/core/common/human_size.h"
#include "app/core/common/logger.h"
#include "app/core/common/timestamps.h"
#include "app/core/database/store_service.h"
#include "app/ui/analytics/analytics_figures.h"
#include "app/ui/analytics/visual_analytics.h"
#include "app/ui/common/locale_format.h"
#include "app/ui/common/store_reads.h"

#include <QComboBox>
#include <QDateTime>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <exception>

namespace ordivane::ui {
namespace {

// Every refresh overwrites the cells, so the user is not offered to edit them.
void set_cell(QTableWidget* table, int row, int column, const QString& text) {
    // The table takes ownership of the item in setItem() and deletes the one the cell held before.
    // The row must already exist, so callers set the row count first.
    auto* item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    table->setItem(row, column, item);
}

// Starts with no rows and takes its column count from the headers; the last column takes up the
// width the others leave.
QTableWidget* make_table(QWidget* parent, const char* name, const QStringList& headers) {
    auto* table = new QTableWidget(0, static_cast<int>(headers.size()), parent);
    table->setObjectName(QString::fromLatin1(name));
    table->setHorizontalHeaderLabels(headers);
    table->horizontalHeader()->setStretchLastSection(true);
    return table;
}

// The group boxes pad themselves through the style sheet; their layouts add only a little.
template <typename Layout> Layout* group_layout(QGroupBox* group) {
    auto* layout = new Layout(group);
    layout->setContentsMargins(0, 4, 0, 0);
    return layout;
}

// Gives the calendar day in the local time zone, since fromMSecsSinceEpoch yields local time. An
// instant at 23:30 UTC is already the next day for a user two hours ahead of UTC.
QDate local_date(std::chrono::system_clock::time_point when) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(ms).date();
}

} // namespace

StatisticsTables::StatisticsTables(StoreService& store, StoreReads& reads, QWidget* parent, const Clock& clock)
    : QWidget(parent), store_(store), reads_(reads), clock_(clock) {
    setObjectName(QStringLiteral("stats_tables"));
    auto* layout = new QVBoxLayout(this);

    auto* range_row = new QHBoxLayout;
    auto* range_label = new QLabel(tr("&Time Range:"), this);
    time_range_ = new QComboBox(this);
    time_range_->setObjectName(QStringLiteral("tables_time_range"));
    // Each entry carries its day count as item data, which refresh() reads back; the label is only
    // for display.
    for (const TimeRange& range : time_ranges())
        time_range_->addItem(range.label, range.days);
    // Adding the first item and choosing the index can both change the current index, so the
    // signal is connected after them. Otherwise refresh() would start before the tables exist.
    time_range_->setCurrentIndex(initial_time_range_index);
    range_label->setBuddy(time_range_);
    connect(time_range_, &QComboBox::currentIndexChanged, this, &StatisticsTables::refresh);
    range_row->addWidget(range_label);
    range_row->addWidget(time_range_);
    range_row->addStretch();
    layout->addLayout(range_row);

    auto* overview = new QGroupBox(tr("📈 Statistics Overview"), this);
    auto* overview_layout = group_layout<QVBoxLayout>(overview);
    stats_table_ = make_table(overview, "stats_table", {tr("Metric"), tr("Value")});
    stats_table_->setAlternatingRowColors(true);
    // As tall as its six metrics and no taller, each name on one line; the category table below
    // takes the rest of the height.
    stats_table_->setWordWrap(false);
    stats_table_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    stats_table_->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    stats_table_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The adjusted size hint follows the rows, and the fixed vertical policy turns that hint into
    // the actual height.
    stats_table_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    overview_layout->addWidget(stats_table_);
    auto* refresh_button = new QPushButton(tr("🔄 Refresh Statistics"), overview);
    refresh_button->setObjectName(QStringLiteral("refresh_stats_btn"));
    refresh_button->setAccessibleName(tr("Refresh Statistics"));
    connect(refresh_button, &QPushButton::clicked, this, &StatisticsTables::refresh);
    overview_layout->addWidget(refresh_button);
    layout->addWidget(overview);

    auto* categories = new QGroupBox(tr("📊 Files by Category"), this);
    auto* categories_layout = group_layout<QVBoxLayout>(categories);
    empty_label_ = new QLabel(no_files_text(), categories);
    empty_label_->setObjectName(QStringLiteral("tables_empty_label"));
    empty_label_->setAlignment(Qt::AlignCenter);
    empty_label_->setMinimumHeight(80);
    categories_layout->addWidget(empty_label_);
    category_table_ = make_table(categories, "category_table", {tr("Category"), tr("Count"), tr("Size")});
    categories_layout->addWidget(category_table_);
    layout->addWidget(categories);

    refresh();
}

void StatisticsTables::refresh() {
    // Read once and captured by value, so the answer is filtered by the range it was asked for
    // even if the user picks another one meanwhile. With nothing selected the invalid variant
    // converts to 0.
    const int days = time_range_->currentData().toInt();
    // A count rather than a flag: two overlapping refreshes make it 2, and refreshing() stays true
    // until both have settled.
    ++pending_;
    reads_.run_logged(
        this, [&store = store_, days] { return store.statistics(days); },
        [this, days](const StatisticsSnapshot& snapshot) { show_figures(snapshot, days); },
        "Failed to update analytics", [this] { settled(); });
}

void StatisticsTables::settled() {
    // Lowered before the signal, so a slot that asks refreshing() no longer sees this answer as
    // outstanding.
    --pending_;
    Q_EMIT refreshed();
}

void StatisticsTables::show_figures(const StatisticsSnapshot& snapshot, int days) {
    // The totals, the category sums and the overview texts are worked out before the first cell
    // changes, so an exception up to that point leaves both tables as they were.
    try {
        const QDate today = local_date(clock_.now());
        const FirstActivity& first = snapshot.first;
        const QList<StatisticsRow> rows = rows_in_range(snapshot.rows, days, today);
        const QList<CategorySummaryRow> summary = summarize(rows);
        qint64 processed = 0;
        qint64 duplicates = 0;
        qint64 errors = 0;
        for (const StatisticsRow& row : rows) {
            processed += row.files_processed;
            duplicates += row.duplicates_found;
            errors += row.errors_count;
        }
        // At least 1, so a range without attempts gives 0 / 1 = 0.0 % instead of dividing by zero.
        // With 95 processed and 5 errors the rate is 95 / 100 = 95.0 %; duplicates do not enter
        // it.
        const double attempts = static_cast<double>(std::max<qint64>(processed + errors, 1));
        const double success_rate = static_cast<double>(processed) / attempts * 100.0;
        // Comes from the snapshot's first activity and not from the filtered rows, so cutting the
        // rows to the range does not move it. An invalid result selects the placeholder text
        // below.
        const QDateTime since = parse_iso_timestamp(first.first_operation);
        const QString rows_text[6][2] = {
            {tr("Total Files Processed"), QString::number(processed)},
            {tr("Duplicates Detected"), QString::number(duplicates)},
            {tr("Errors Encountered"), QString::number(errors)},
            {tr("Success Rate"), locale_format::decimal(success_rate, 1) + QLatin1Char('%')},
            {tr("Database Size"), megabytes_text(snapshot.store_bytes)},
            {tr("Active Since"), since.isValid() ? locale_format::date_time(since, QStringLiteral("yyyy-MM-dd HH:mm"))
                                                 : tr("No files organized yet")},
        };
        // The 6 here, in the loop and in the array bound belong together; a new metric has to
        // change all three.
        stats_table_->setRowCount(6);
        for (int row = 0; row < 6; ++row) {
            set_cell(stats_table_, row, 0, rows_text[row][0]);
            set_cell(stats_table_, row, 1, rows_text[row][1]);
        }

        // Makes the rows before their cells are placed and drops leftovers: going from five
        // categories to two removes the last three rows.
        category_table_->setRowCount(static_cast<int>(summary.size()));
        for (int row = 0; row < summary.size(); ++row) {
            const CategorySummaryRow& entry = summary[row];
            set_cell(category_table_, row, 0, entry.category);
            set_cell(category_table_, row, 1, QString::number(entry.total_files));
            set_cell(category_table_, row, 2, megabytes_text(entry.total_size));
        }
        const bool empty = summary.isEmpty();
        empty_label_->setVisible(empty);
        category_table_->setVisible(!empty);
    } catch (const std::exception& error) {
        log_error_with_trace(fmt::format("Failed to update analytics: {}", error.what()), error);
    }
}

} // namespace ordivane::ui
