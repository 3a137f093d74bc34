// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// The plan of a batch, shown before anything moves: one row per file with its size,
// destination and reason, the counts per category on top, a tick on each file that moves
// ("Select all" / "Select none" for all of them). The engine makes the plan (app/core/run, as the
// run would take the files) on a worker thread, with a progress bar, and it can be cancelled.

#include "app/core/organizer/config.h"
#include "app/core/organizer/file_outcome.h"

#include <QDialog>
#include <QList>
#include <QObject>
#include <QStringList>

#include <atomic>
#include <optional>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;
class QTableView;
class QThread;

namespace ordivane {
class ContentAnalyzer;
class Database;
class RulesEngine;
} // namespace ordivane

namespace ordivane::ui {

// What a plan is made from: the run's configuration, the files the batch takes, and the
// window's shared collaborators (borrowed; they must outlive the dialog).
struct PlanInputs {
    AppConfig config;
    QStringList files;
    const Database* database = nullptr;
    ContentAnalyzer* content_analyzer = nullptr;
    RulesEngine* rules_engine = nullptr;
    // The run's other watch folders: a file lying in one is planned with its configuration.
    std::vector<AppConfig> other_folders;
};

// Makes the plan on the thread it lives on.
class PlanWorker final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PlanWorker)

public:
    explicit PlanWorker(PlanInputs inputs) : inputs_(std::move(inputs)) {}

    void plan();
    void cancel() { cancel_.store(true); }
    // Valid once `planned` has been received.
    const QList<FileOutcome>& plans() const { return plans_; }

Q_SIGNALS:
    void progress(int done, int total);
    void planned(bool cancelled);

private:
    PlanInputs inputs_;
    std::atomic<bool> cancel_{false};
    QList<FileOutcome> plans_;
};

class PlanTableModel;

class BatchPreviewDialog final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BatchPreviewDialog)

public:
    // Starts planning at once.
    explicit BatchPreviewDialog(PlanInputs inputs, QWidget* parent = nullptr);
    ~BatchPreviewDialog() override;

    // Shows the dialog modally. Answers the ticked files, in batch order, when the user chose
    // "Organize N files" (only files that move can be ticked); nothing when the user cancelled
    // (also while the plan was being made).
    static std::optional<QStringList> run(PlanInputs inputs, QWidget* parent = nullptr);

    QStringList ticked_files() const;
    bool plan_ready() const { return ready_; }
    const QList<FileOutcome>& plans() const { return plans_; }
    PlanTableModel* model() const { return model_; }

Q_SIGNALS:
    void plan_finished();

protected:
    void reject() override;

private:
    void on_planned(bool cancelled);
    void fill_table();
    void fit_to_columns();
    void update_organize_button();
    void stop_worker();

    QLabel* counts_label_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QTableView* table_ = nullptr;
    PlanTableModel* model_ = nullptr;
    QPushButton* select_all_button_ = nullptr;
    QPushButton* select_none_button_ = nullptr;
    QPushButton* organize_button_ = nullptr;
    QPushButton* cancel_button_ = nullptr;
    QThread* thread_ = nullptr;
    PlanWorker* worker_ = nullptr;
    QList<FileOutcome> plans_;
    QString output_folder_;
    bool ready_ = false;
};

} // namespace ordivane::ui
