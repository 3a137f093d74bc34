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
class Database;
}

namespace ordivane::ui {

class StatisticsTables final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StatisticsTables)

public:
    // The store is borrowed and must outlive the tables; `clock` says which day is today.
    explicit StatisticsTables(Database& database, QWidget* parent = nullptr,
                              const Clock& clock = SystemClock::instance());

    // Rereads the store for the selected range and fills both tables.
    void refresh();

    QComboBox* time_range() const { return time_range_; }
    QTableWidget* stats_table() const { return stats_table_; }
    QTableWidget* category_table() const { return category_table_; }
    // Shown instead of the category table while the range holds no files.
    QLabel* empty_label() const { return empty_label_; }

private:
    Database& database_;
    const Clock& clock_;
    QComboBox* time_range_ = nullptr;
    QTableWidget* stats_table_ = nullptr;
    QTableWidget* category_table_ = nullptr;
    QLabel* empty_label_ = nullptr;
};

} // namespace ordivane::ui
