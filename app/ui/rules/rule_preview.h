// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// What a rule being edited would do, shown while the user types: the files of the watch folder
// that the rule takes and, for each, what the run would do with it. The planner works on a
// thread of its own over a copy of the rule, so typing never waits on the disk; a newer rule
// replaces the one in hand, whose answer is dropped.

#include "app/core/organizer/config.h"
#include "app/core/rules_engine/rules_engine.h"

#include <QWidget>

#include <atomic>
#include <memory>
#include <thread>

class QLabel;
class QTableWidget;
class QTimer;

namespace ordivane::ui {

// One file the rule takes.
struct RulePreviewRow {
    QString file_name;
    QString outcome; // "→ Finance/2024 x.pdf", "stays: Left in place ...", "error: ..."
};

class RulePreview final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RulePreview)

public:
    static constexpr int MAX_ROWS = 200;

    // `config` is the run configuration of the watch folder the files are read from.
    explicit RulePreview(AppConfig config, QWidget* parent = nullptr);
    ~RulePreview() override;

    // Plans `rule` against the watch folder's files a moment after the last call.
    void show_rule(const Rule& rule);

    QTableWidget* table() const { return table_; }
    QLabel* status_label() const { return status_; }

Q_SIGNALS:
    // The table shows the answer for the latest rule.
    void shown();

private:
    void start();
    void stop_worker();
    void take(quint64 generation, const QList<RulePreviewRow>& rows, int looked_at, bool more);

    const AppConfig config_;
    Rule rule_;
    QTimer* delay_ = nullptr;
    QTableWidget* table_ = nullptr;
    QLabel* status_ = nullptr;
    quint64 generation_ = 0;
    std::shared_ptr<std::atomic<bool>> cancel_;
    std::thread worker_;
};

// The rows for `rule` against the files directly in `config.watch_folder` (by name), at most
// `max_rows`; `more` tells whether the rule takes further files. Blocking; `cancel` is checked
// between files.
QList<RulePreviewRow> preview_rows(const AppConfig& config, const Rule& rule, int max_rows,
                                   const std::atomic<bool>& cancel, int* looked_at = nullptr, bool* more = nullptr);

} // namespace ordivane::ui
