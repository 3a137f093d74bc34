// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/ui/preview/batch_preview_dialog.h"

#include "app/ui/preview/plan_table_model.h"

#include "app/core/run/run_preview.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMap>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>

namespace ordivane::ui {

// Plans a batch of files on a worker thread and shows the result as a table of tickable rows, from
// which the user picks the files to organize. The dialog's constructor starts the thread, which
// runs this method; progress drives the bar, and the planned signal leads to on_planned, which
// takes the plans, ends the thread and fills the table. The cancel flag is shared between the two
// threads. The organize button stays disabled until the plans are in, so accepting follows a
// finished plan.
void PlanWorker::plan() {
    std::vector<AppConfig> folders{inputs_.config};
    folders.insert(folders.end(), inputs_.other_folders.begin(), inputs_.other_folders.end());
    plans_ = plan_batch(
        folders, inputs_.files, PlanParts{inputs_.database, inputs_.content_analyzer, inputs_.rules_engine},
        [this](int done, int total) { Q_EMIT progress(done, total); }, &cancel_);
    Q_EMIT planned(cancel_.load());
}

BatchPreviewDialog::BatchPreviewDialog(PlanInputs inputs, QWidget* parent)
    : QDialog(parent), output_folder_(inputs.config.organized_folder) {
    setWindowTitle(tr("Batch Preview"));
    auto* layout = new QVBoxLayout(this);
    counts_label_ = new QLabel(tr("Planning %1 files...").arg(inputs.files.size()), this);
    counts_label_->setObjectName(QStringLiteral("counts_label"));
    counts_label_->setWordWrap(true);
    layout->addWidget(counts_label_);
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("plan_progress"));
    // With no files the range is 0 to 0, which Qt draws as a busy bar.
    progress_->setRange(0, static_cast<int>(inputs.files.size()));
    progress_->setValue(0);
    layout->addWidget(progress_);
    model_ = new PlanTableModel(this);
    table_ = new QTableView(this);
    table_->setObjectName(QStringLiteral("plan_table"));
    table_->setAccessibleName(tr("Batch plan"));
    table_->setModel(model_);
    table_->horizontalHeader()->setStretchLastSection(true);
    // Column widths from the first rows only: measuring thousands of rows would hold the GUI.
    table_->horizontalHeader()->setResizeContentsPrecision(200);
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 8);
    table_->verticalHeader()->hide();
    table_->setAlternatingRowColors(true);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setWordWrap(false);
    layout->addWidget(table_);
    auto* buttons = new QHBoxLayout;
    select_all_button_ = new QPushButton(tr("Select &all"), this);
    select_all_button_->setObjectName(QStringLiteral("select_all_button"));
    select_none_button_ = new QPushButton(tr("Select &none"), this);
    select_none_button_->setObjectName(QStringLiteral("select_none_button"));
    select_all_button_->setEnabled(false);
    select_none_button_->setEnabled(false);
    buttons->addWidget(select_all_button_);
    buttons->addWidget(select_none_button_);
    buttons->addStretch();
    organize_button_ = new QPushButton(tr("Organize 0 files"), this);
    organize_button_->setObjectName(QStringLiteral("organize_button"));
    organize_button_->setEnabled(false);
    cancel_button_ = new QPushButton(tr("Cancel"), this);
    cancel_button_->setObjectName(QStringLiteral("cancel_button"));
    buttons->addWidget(organize_button_);
    buttons->addWidget(cancel_button_);
    layout->addLayout(buttons);
    connect(organize_button_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_button_, &QPushButton::clicked, this, &BatchPreviewDialog::reject);
    connect(select_all_button_, &QPushButton::clicked, model_, [this] { model_->set_all_ticked(true); });
    connect(select_none_button_, &QPushButton::clicked, model_, [this] { model_->set_all_ticked(false); });
    connect(model_, &PlanTableModel::ticks_changed, this, &BatchPreviewDialog::update_organize_button);
    fit_to_columns();

    thread_ = new QThread(this);
    // Moved last, since the label and the bar above still read inputs. The worker gets no parent
    // because Qt refuses to move an object that has one to another thread.
    worker_ = new PlanWorker(std::move(inputs));
    worker_->moveToThread(thread_);
    connect(thread_, &QThread::started, worker_, &PlanWorker::plan);
    connect(thread_, &QThread::finished, worker_, &QObject::deleteLater);
    connect(worker_, &PlanWorker::progress, progress_, &QProgressBar::setValue);
    // The worker lives on the other thread, so this signal is queued and on_planned runs on the
    // GUI thread.
    connect(worker_, &PlanWorker::planned, this, &BatchPreviewDialog::on_planned);
    thread_->start();
}

BatchPreviewDialog::~BatchPreviewDialog() {
    // Destroying a QThread that still runs is fatal, and this one is a child of the dialog, so it
    // must have ended before the base destructor deletes it.
    stop_worker();
}

// May be called repeatedly: the first call clears both pointers and later ones return at once.
// Cancelling comes before quit because quit only ends the event loop and cannot interrupt a plan
// under way.
void BatchPreviewDialog::stop_worker() {
    if (thread_ == nullptr) {
        return;
    }
    if (worker_ != nullptr) {
        worker_->cancel();
    }
    thread_->quit();
    thread_->wait(); // the planner stops after the file in hand
    thread_ = nullptr;
    worker_ = nullptr;
}

// Also reached by Escape and the window's close button; blocks until the worker has ended.
void BatchPreviewDialog::reject() {
    stop_worker();
    QDialog::reject();
}

void BatchPreviewDialog::on_planned(bool cancelled) {
    // A queued answer can still arrive after reject has stopped the worker; worker_ is null by
    // then.
    if (worker_ == nullptr || cancelled) {
        return;
    }
    // Must come before stop_worker, as the worker is deleted when its thread finishes.
    plans_ = worker_->plans();
    stop_worker();
    ready_ = true;
    progress_->setValue(progress_->maximum());
    fill_table();
    Q_EMIT plan_finished();
}

void BatchPreviewDialog::fill_table() {
    model_->set_plans(plans_, output_folder_);
    // QMap keeps its keys sorted, so two moves to "Docs" and one to "Images" read "Docs: 2  ·
    // Images: 1".
    QMap<QString, int> counts;
    for (const FileOutcome& plan : plans_) {
        counts[plan.moves() ? plan.category : tr("stays (%1)").arg(reason_key(plan.reason))] += 1;
    }
    QStringList parts;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        parts << QStringLiteral("%1: %2").arg(it.key()).arg(it.value());
    }
    counts_label_->setText(parts.isEmpty() ? tr("No files to organize") : parts.join(QStringLiteral("  ·  ")));
    table_->resizeColumnsToContents();
    select_all_button_->setEnabled(true);
    select_none_button_->setEnabled(true);
    fit_to_columns();
    update_organize_button();
}

// Wide enough for every column, the reason included, and tall enough for a good number of
// rows, within the screen it opens on.
void BatchPreviewDialog::fit_to_columns() {
    int columns = 0;
    for (int column = 0; column < model_->columnCount(); ++column) {
        columns += std::max(table_->horizontalHeader()->sectionSize(column), 120);
    }
    // Columns of 90, 300, 400 and 400 count as 1220, the first raised to 120, so 1300 by 680 is
    // wanted; an available area of 1280 by 720 limits that to 1152 by 648.
    QSize wanted(std::max(columns + 80, 1000), 680);
    if (const QScreen* shown_on = parentWidget() ? parentWidget()->screen() : screen()) {
        const QSize room = shown_on->availableGeometry().size() * 0.9;
        wanted = wanted.boundedTo(room);
    }
    // Never shrinks the dialog, so the second call, after planning, keeps a larger size the user
    // has given it.
    resize(wanted.expandedTo(size()));
}

QStringList BatchPreviewDialog::ticked_files() const {
    return model_->ticked_files();
}

void BatchPreviewDialog::update_organize_button() {
    const int ticked = model_->ticked_count();
    organize_button_->setText(ticked == 1 ? tr("Organize 1 file") : tr("Organize %1 files").arg(ticked));
    organize_button_->setEnabled(ready_ && ticked > 0);
}

// Blocks until the dialog closes; nullopt means it was dismissed, which callers can tell apart
// from a list of files.
std::optional<QStringList> BatchPreviewDialog::run(PlanInputs inputs, QWidget* parent) {
    BatchPreviewDialog dialog(std::move(inputs), parent);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.ticked_files();
}

} // namespace ordivane::ui
