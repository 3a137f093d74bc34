// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/ui/preview/batch_preview_dialog.h"

#include "app/core/common/file_suffix.h"
#include "app/core/common/human_size.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMap>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QThread>
#include <QVBoxLayout>

namespace ordivane::ui {

namespace {

enum Column { FILE_COLUMN, SIZE_COLUMN, DESTINATION_COLUMN, REASON_COLUMN };

QTableWidgetItem* read_only_item(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

} // namespace

void PlanWorker::plan() {
    Planner planner(inputs_.config, inputs_.database, inputs_.content_analyzer, inputs_.rules_engine);
    plans_ = planner.plan_batch(
        inputs_.files, [this](int done, int total) { Q_EMIT progress(done, total); }, &cancel_);
    Q_EMIT planned(cancel_.load());
}

BatchPreviewDialog::BatchPreviewDialog(PlanInputs inputs, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Batch Preview"));
    resize(900, 600);
    auto* layout = new QVBoxLayout(this);
    counts_label_ = new QLabel(QStringLiteral("Planning %1 files...").arg(inputs.files.size()), this);
    counts_label_->setObjectName(QStringLiteral("counts_label"));
    counts_label_->setWordWrap(true);
    layout->addWidget(counts_label_);
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("plan_progress"));
    progress_->setRange(0, static_cast<int>(inputs.files.size()));
    progress_->setValue(0);
    layout->addWidget(progress_);
    table_ = new QTableWidget(0, 4, this);
    table_->setObjectName(QStringLiteral("plan_table"));
    table_->setHorizontalHeaderLabels(
        {QStringLiteral("File"), QStringLiteral("Size"), QStringLiteral("Destination"), QStringLiteral("Reason")});
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->setAlternatingRowColors(true);
    layout->addWidget(table_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    organize_button_ = new QPushButton(QStringLiteral("Organize 0 files"), this);
    organize_button_->setObjectName(QStringLiteral("organize_button"));
    organize_button_->setEnabled(false);
    cancel_button_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_button_->setObjectName(QStringLiteral("cancel_button"));
    buttons->addWidget(organize_button_);
    buttons->addWidget(cancel_button_);
    layout->addLayout(buttons);
    connect(organize_button_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_button_, &QPushButton::clicked, this, &BatchPreviewDialog::reject);
    connect(table_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (item->column() == FILE_COLUMN) {
            update_organize_button();
        }
    });

    thread_ = new QThread(this);
    worker_ = new PlanWorker(std::move(inputs));
    worker_->moveToThread(thread_);
    connect(thread_, &QThread::started, worker_, &PlanWorker::plan);
    connect(thread_, &QThread::finished, worker_, &QObject::deleteLater);
    connect(worker_, &PlanWorker::progress, progress_, &QProgressBar::setValue);
    connect(worker_, &PlanWorker::planned, this, &BatchPreviewDialog::on_planned);
    thread_->start();
}

BatchPreviewDialog::~BatchPreviewDialog() {
    stop_worker();
}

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

void BatchPreviewDialog::reject() {
    stop_worker();
    QDialog::reject();
}

void BatchPreviewDialog::on_planned(bool cancelled) {
    if (worker_ == nullptr || cancelled) {
        return;
    }
    plans_ = worker_->plans();
    stop_worker();
    ready_ = true;
    progress_->setValue(progress_->maximum());
    fill_table();
    Q_EMIT plan_finished();
}

void BatchPreviewDialog::fill_table() {
    const QSignalBlocker blocker(table_);
    table_->setRowCount(static_cast<int>(plans_.size()));
    QMap<QString, int> counts;
    for (int row = 0; row < plans_.size(); ++row) {
        const FileOutcome& plan = plans_.at(row);
        auto* file = read_only_item(file_name_of(plan.source));
        file->setFlags(file->flags() | Qt::ItemIsUserCheckable);
        file->setCheckState(Qt::Checked);
        file->setToolTip(plan.source);
        table_->setItem(row, FILE_COLUMN, file);
        table_->setItem(row, SIZE_COLUMN, read_only_item(human_size(plan.size)));
        table_->setItem(row, DESTINATION_COLUMN,
                        read_only_item(plan.moves() ? plan.destination : QStringLiteral("stays in place")));
        table_->setItem(row, REASON_COLUMN, read_only_item(reason_text(plan)));
        counts[plan.moves() ? plan.category : QStringLiteral("stays (%1)").arg(reason_key(plan.reason))] += 1;
    }
    QStringList parts;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        parts << QStringLiteral("%1: %2").arg(it.key()).arg(it.value());
    }
    counts_label_->setText(parts.isEmpty() ? QStringLiteral("No files to organize")
                                           : parts.join(QStringLiteral("  ·  ")));
    table_->resizeColumnsToContents();
    update_organize_button();
}

QStringList BatchPreviewDialog::ticked_files() const {
    QStringList files;
    for (int row = 0; row < table_->rowCount(); ++row) {
        if (table_->item(row, FILE_COLUMN)->checkState() == Qt::Checked) {
            files << plans_.at(row).source;
        }
    }
    return files;
}

void BatchPreviewDialog::update_organize_button() {
    const qsizetype ticked = ticked_files().size();
    organize_button_->setText(ticked == 1 ? QStringLiteral("Organize 1 file")
                                          : QStringLiteral("Organize %1 files").arg(ticked));
    organize_button_->setEnabled(ready_ && ticked > 0);
}

std::optional<QStringList> BatchPreviewDialog::run(PlanInputs inputs, QWidget* parent) {
    BatchPreviewDialog dialog(std::move(inputs), parent);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.ticked_files();
}

} // namespace ordivane::ui
