// SPDX-License-Identifier: LicenseRef-Proprietary
// The live numbers: refresh timers, the Dashboard counters and the Analytics tab's tables.

#include "app/core/common/human_size.h"
#include "app/core/common/logger.h"
#include "app/core/database/database.h"
#include "app/ui/analytics/visual_analytics.h"
#include "app/ui/window/dashboard_tab.h"
#include "app/ui/window/main_window.h"
#include "app/ui/window/run_controller.h"
#include "app/ui/window/tab_helpers.h"

#include <QDateTime>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <fmt/format.h>

#include <algorithm>
#include <exception>

namespace ordivane::ui {
namespace {

// Every refresh overwrites the cells, so the user is not offered to edit them.
void set_cell(QTableWidget* table, int row, int column, const QString& text) {
    // setItem hands the item to the table, which deletes whatever held that cell before.
    // Refreshing the same cells every few seconds therefore does not pile up items.
    auto* item = new QTableWidgetItem(text);
    // Clears just the edit bit, so the cells can still be selected.
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    table->setItem(row, column, item);
}

// Starts with no rows; the number of headers fixes the number of columns. The last column
// stretches to fill whatever width the others leave.
QTableWidget* make_table(QWidget* parent, const char* name, const QStringList& headers) {
    auto* table = new QTableWidget(0, static_cast<int>(headers.size()), parent);
    table->setObjectName(QString::fromLatin1(name));
    table->setHorizontalHeaderLabels(headers);
    table->horizontalHeader()->setStretchLastSection(true);
    return table;
}

} // namespace

// Both timers are children of the window and die with it. start() does not fire at once: the first
// counters come after one second and the first timed table refresh after five.
void MainWindow::setup_timers() {
    stats_timer_ = new QTimer(this);
    stats_timer_->setObjectName(QStringLiteral("stats_timer"));
    stats_timer_->setInterval(1000);
    connect(stats_timer_, &QTimer::timeout, this, &MainWindow::update_stats);
    stats_timer_->start();

    // The tables get a slower timer of their own because update_analytics queries the store, which
    // update_stats never does.
    analytics_timer_ = new QTimer(this);
    analytics_timer_->setObjectName(QStringLiteral("analytics_timer"));
    analytics_timer_->setInterval(5000);
    connect(analytics_timer_, &QTimer::timeout, this, &MainWindow::update_analytics);
    analytics_timer_->start();
}

// Runs every second: three counters and two label texts, nothing from the store or the disk.
void MainWindow::update_stats() {
    // One snapshot feeds both the counters and the header, so they agree. With no stats, the texts
    // already on screen are left as they are.
    const std::optional<OrganizerStats> stats = run_->stats();
    if (!stats) {
        return;
    }
    dashboard_->set_counters(stats->processed, stats->duplicates, stats->errors);
    update_header(HeaderLine::counters, stats->processed);
}

// Runs every five seconds and on demand: one aggregate query and one file size read.
void MainWindow::update_analytics() {
    // Without stats neither table is touched, not even the category table, whose rows come from
    // the store.
    const std::optional<OrganizerStats> current = run_->stats();
    if (!current) {
        return;
    }
    // This runs as a slot, and Qt does not support exceptions that pass through its signal
    // delivery, so a failing query has to end here.
    try {
        const OrganizerStats& stats = *current;
        // The divisor is at least 1, so before the first file the rate is 0 / 1 = 0.0% and not a
        // division by zero. Duplicates do not count: 47 processed and 3 errors give 47 / 50 =
        // 94.0%.
        const double attempts = static_cast<double>(std::max<qint64>(stats.processed + stats.errors, 1));
        const double success_rate = static_cast<double>(stats.processed) / attempts * 100.0;
        // All six rows are built before the table is touched. If reading the database size throws,
        // the old rows stay whole.
        const QString rows[6][2] = {
            {QStringLiteral("Total Files Processed"), QString::number(stats.processed)},
            {QStringLiteral("Duplicates Detected"), QString::number(stats.duplicates)},
            {QStringLiteral("Errors Encountered"), QString::number(stats.errors)},
            {QStringLiteral("Success Rate"), QStringLiteral("%1%").arg(success_rate, 0, 'f', 1)},
            {QStringLiteral("Database Size"), megabytes_text(database_->get_database_size())},
            {QStringLiteral("Active Since"), QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"))},
        };
        // The 6 here, in the loop and in the array bound must change together.
        stats_table_->setRowCount(6);
        for (int row = 0; row < 6; ++row) {
            set_cell(stats_table_, row, 0, rows[row][0]);
            set_cell(stats_table_, row, 1, rows[row][1]);
        }

        // Queried before the row count changes, so a failure keeps the earlier categories, though
        // the statistics above are already new.
        const QList<CategorySummaryRow> summary = database_->get_category_summary();
        // Drops surplus rows when there are fewer categories; an empty summary leaves just the
        // headers.
        category_table_->setRowCount(static_cast<int>(summary.size()));
        for (int row = 0; row < summary.size(); ++row) {
            const CategorySummaryRow& entry = summary[row];
            set_cell(category_table_, row, 0, entry.category);
            set_cell(category_table_, row, 1, QString::number(entry.total_files));
            set_cell(category_table_, row, 2, megabytes_text(entry.total_size));
        }
    } catch (const std::exception& error) {
        // The error goes no further than the log. The timer keeps running, so the next tick tries
        // again.
        log_error_with_trace(fmt::format("Failed to update analytics: {}", error.what()), error);
    }
}

// Turns a failed size query into a text, so code that builds a label from it needs no error
// handling.
QString MainWindow::database_size_text() const {
    try {
        return QStringLiteral("Current database size: %1").arg(megabytes_text(database_->get_database_size()));
    } catch (const std::exception&) {
        return QStringLiteral("Database size: Unknown");
    }
}

// Creates analytics_tabs_, which apply_visual_analytics uses unchecked, and the two tables that
// update_analytics fills. It must therefore run before either of them.
void MainWindow::create_analytics_tab() {
    auto* tab = new QWidget(tabs_);
    auto* layout = new QVBoxLayout(tab);
    analytics_tabs_ = new QTabWidget(tab);
    analytics_tabs_->setObjectName(QStringLiteral("analytics_tabs"));
    // The charts come in apply_visual_analytics, once the settings file has said whether to build them.
    analytics_tabs_->addTab(create_stats_table_widget(), QStringLiteral("📋 Tables"));

    layout->addWidget(analytics_tabs_);
    tabs_->addTab(tab, QStringLiteral("📊 Analytics"));
}

// Safe to repeat: switching on with charts present, or off without them, changes nothing.
void MainWindow::apply_visual_analytics(bool on) {
    if (!on) {
        if (visual_charts_) {
            // Dropped with its refresh timer: nothing is drawn or queried for it any more.
            analytics_tabs_->removeTab(analytics_tabs_->indexOf(visual_charts_));
            // removeTab takes the page out of the tab bar but does not destroy it; the delete
            // does.
            delete visual_charts_.data();
        }
        return;
    }
    if (visual_charts_) {
        return;
    }
    try {
        // If the constructor throws, no tab has been added and visual_charts_ is still empty, so a
        // later call can try again.
        auto* charts = new VisualAnalytics(*database_, dialogs_, this);
        charts->setObjectName(QStringLiteral("visual_analytics"));
        analytics_tabs_->insertTab(0, charts, QStringLiteral("📊 Visual Charts"));
        // Inserting before the current page leaves Tables selected, so the charts have to be
        // brought to the front explicitly.
        analytics_tabs_->setCurrentIndex(0);
        visual_charts_ = charts;
    } catch (const std::exception& e) {
        app_logger().warn("Visual analytics not available: {}", e.what());
    }
}

// Returns a page that the caller's addTab takes over, and sets stats_table_ and category_table_ on
// the way.
QWidget* MainWindow::create_stats_table_widget() {
    // Where the window is too short for both tables whole, the page scrolls.
    auto* page = new QScrollArea(this);
    page->setObjectName(QStringLiteral("stats_tables_page"));
    page->setFrameShape(QFrame::NoFrame);
    page->setWidgetResizable(true);
    auto* widget = new QWidget(page);
    widget->setObjectName(QStringLiteral("stats_tables"));
    auto* layout = new QVBoxLayout(widget);

    auto* overview = new QGroupBox(QStringLiteral("📈 Statistics Overview"), widget);
    auto* overview_layout = tab::group_layout<QVBoxLayout>(overview);
    stats_table_ = make_table(overview, "stats_table", {QStringLiteral("Metric"), QStringLiteral("Value")});
    stats_table_->setAlternatingRowColors(true);
    // As tall as its six metrics and no taller, each name on one line; the category table below
    // takes the rest of the height.
    stats_table_->setWordWrap(false);
    stats_table_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    // The height hint follows the rows, and the fixed vertical policy below holds the table to it.
    // It grows from a bare header to six rows on the first refresh, so it needs no scroll bar.
    stats_table_->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    stats_table_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    stats_table_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    overview_layout->addWidget(stats_table_);
    auto* refresh = new QPushButton(QStringLiteral("🔄 Refresh Statistics"), overview);
    refresh->setObjectName(QStringLiteral("refresh_stats_btn"));
    connect(refresh, &QPushButton::clicked, this, &MainWindow::update_analytics);
    overview_layout->addWidget(refresh);
    layout->addWidget(overview);

    auto* categories = new QGroupBox(QStringLiteral("📊 Files by Category"), widget);
    auto* categories_layout = tab::group_layout<QVBoxLayout>(categories);
    // Has no fixed height, as the number of categories is not known; it keeps its own scroll bar.
    category_table_ = make_table(categories, "category_table",
                                 {QStringLiteral("Category"), QStringLiteral("Count"), QStringLiteral("Size")});
    categories_layout->addWidget(category_table_);
    layout->addWidget(categories);
    // Set once the layout is in place, as QScrollArea expects; the page then owns the widget.
    page->setWidget(widget);
    return page;
}

} // namespace ordivane::ui
