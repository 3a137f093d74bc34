// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// The Analytics tab's tables: an overview of the recorded work (files, repeats, errors, success
// rate, store size, the first recorded operation) and the files per category, both over the
// chosen time range and read from the store, so they show the history from the moment the
// window opens, whether or not anything ran in this session.

#include "app/core/common/clock.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QTableWidget;

namespace ordivane {
class StoreService;
struct StatisticsSnapshot;
} // namespace ordivane

namespace ordivane::ui {

class StoreReads;

class StatisticsTables final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StatisticsTables)

public:
    // The store's service and its reads are borrowed and must outlive the tables; `clock` says
    // which day is today.
    StatisticsTables(StoreService& store, StoreReads& reads, QWidget* parent = nullptr,
                     const Clock& clock = SystemClock::instance());

    // Asks the store for the selected range; both tables are filled when it answers.
    void refresh();
    // Whether an answer of the store is still on its way.
    bool refreshing() const { return pending_ > 0; }

    QComboBox* time_range() const { return time_range_; }
    QTableWidget* stats_table() const { return stats_table_; }
    QTableWidget* category_table() const { return category_table_; }
    // Shown instead of the category table while the range holds no files.
    QLabel* empty_label() const { return empty_label_; }

Q_SIGNALS:
    // The tables show the store's latest answer.
    void refreshed();

private:
    void show_figures(const StatisticsSnapshot& snapshot, int days);
    void settled();

    StoreService& store_;
    StoreReads& reads_;
    const Clock& clock_;
    int pending_ = 0;
    QComboBox* time_range_ = nullptr;
    QTableWidget* stats_table_ = nullptr;
    QTableWidget* category_table_ = nullptr;
    QLabel* empty_label_ = nullptr;
};

} // namespace ordivane::ui
