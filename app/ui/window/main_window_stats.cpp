// SPDX-License-Identifier: LicenseRef-Proprietary
// The live numbers: refresh timers, the Dashboard counters and the Analytics tab's tables.

#include "app/core/common/human_size.h"
#include "app/core/common/logger.h"
#include "app/core/database/store_service.h"
#include "app/ui/analytics/statistics_tables.h"
#include "app/ui/analytics/visual_analytics.h"
#include "app/ui/common/store_reads.h"
#include "app/ui/window/dashboard_tab.h"
#include "app/ui/window/main_window.h"
#include "app/ui/window/run_controller.h"

#include <QComboBox>
#include <QFrame>
#include <QScrollArea>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <fmt/format.h>

#include <exception>

namespace ordivane::ui {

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

// Runs every five seconds and on demand: the tables reread the store for their time range.
void MainWindow::update_analytics() {
    statistics_tables_->refresh();
}

bool MainWindow::store_work_pending() const {
    return store_upkeep_running_ || rules_tests_running_ > 0 ||
           (statistics_tables_ != nullptr && statistics_tables_->refreshing()) ||
           (visual_charts_ && visual_charts_->refreshing());
}

QString MainWindow::database_size_text() const {
    try {
        return tr("Current database size: %1").arg(megabytes_text(store_service_->size()));
    } catch (const std::exception&) {
        return tr("Database size: Unknown");
    }
}

void MainWindow::create_analytics_tab() {
    auto* tab = new QWidget(tabs_);
    auto* layout = new QVBoxLayout(tab);
    analytics_tabs_ = new QTabWidget(tab);
    analytics_tabs_->setObjectName(QStringLiteral("analytics_tabs"));
    // The charts come in apply_visual_analytics, once the settings file has said whether to build them.
    analytics_tabs_->addTab(create_stats_table_widget(), tr("📋 Tables"));

    layout->addWidget(analytics_tabs_);
    tabs_->addTab(tab, tr("📊 Analytics"));
}

void MainWindow::apply_visual_analytics(bool on) {
    if (!on) {
        if (visual_charts_) {
            // Dropped with its refresh timer: nothing is drawn or queried for it any more.
            analytics_tabs_->removeTab(analytics_tabs_->indexOf(visual_charts_));
            delete visual_charts_.data();
        }
        return;
    }
    if (visual_charts_) {
        return;
    }
    try {
        auto* charts = new VisualAnalytics(*store_service_, *store_reads_, dialogs_, this);
        charts->setObjectName(QStringLiteral("visual_analytics"));
        // One time range for the whole tab: the charts and the tables follow each other.
        charts->time_range()->setCurrentIndex(statistics_tables_->time_range()->currentIndex());
        connect(charts->time_range(), &QComboBox::currentIndexChanged, statistics_tables_->time_range(),
                &QComboBox::setCurrentIndex);
        connect(statistics_tables_->time_range(), &QComboBox::currentIndexChanged, charts->time_range(),
                &QComboBox::setCurrentIndex);
        analytics_tabs_->insertTab(0, charts, tr("📊 Visual Charts"));
        analytics_tabs_->setCurrentIndex(0);
        visual_charts_ = charts;
    } catch (const std::exception& e) {
        app_logger().warn("Visual analytics not available: {}", e.what());
    }
}

QWidget* MainWindow::create_stats_table_widget() {
    // Where the window is too short for both tables whole, the page scrolls.
    auto* page = new QScrollArea(this);
    page->setObjectName(QStringLiteral("stats_tables_page"));
    page->setFrameShape(QFrame::NoFrame);
    page->setWidgetResizable(true);
    statistics_tables_ = new StatisticsTables(*store_service_, *store_reads_, page);
    page->setWidget(statistics_tables_);
    return page;
}

} // namespace ordivane::ui
