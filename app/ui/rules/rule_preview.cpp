// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/ui/rules/rule_preview.h"

#include "app/core/run/run_preview.h"

#include <QCoreApplication>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace ordivane::ui {

namespace {

// Long enough that a word typed at once is planned once.
constexpr int TYPING_PAUSE_MS = 250;

// Words one planned file for the second column. A destination is given relative to the watch
// folder: with /w watched, /w/Finance/x.pdf reads Finance/x.pdf and /out/x.pdf reads ../out/x.pdf.
// A file that stays shows its message after an error, otherwise its reason.
QString outcome_of(const FileOutcome& plan, const QString& watch_folder) {
    if (plan.moves()) {
        const QString where = QDir(watch_folder).relativeFilePath(plan.destination);
        return QStringLiteral("→ ") + where;
    }
    if (plan.reason == DecisionReason::error) {
        return plan.message;
    }
    return QCoreApplication::translate("ordivane::ui::RulePreview", "stays: ") + reason_text(plan);
}

} // namespace

QList<RulePreviewRow> preview_rows(const AppConfig& config, const Rule& rule, int max_rows,
                                   const std::atomic<bool>& cancel, int* looked_at, bool* more) {
    // The preview runs this on its worker thread, so nothing in this function may touch a widget.
    const RuleTrial trial = try_rule(config, rule, max_rows, cancel);
    QList<RulePreviewRow> rows;
    for (const FileOutcome& plan : trial.taken) {
        rows.append({plan.file_name(), outcome_of(plan, config.watch_folder)});
    }
    if (looked_at != nullptr) {
        *looked_at = trial.looked_at;
    }
    if (more != nullptr) {
        *more = trial.more;
    }
    return rows;
}

RulePreview::RulePreview(AppConfig config, QWidget* parent) : QWidget(parent), config_(std::move(config)) {
    setObjectName(QStringLiteral("rule_preview"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    status_ = new QLabel(tr("Type a pattern to see the files it takes"), this);
    status_->setObjectName(QStringLiteral("rule_preview_status"));
    status_->setStyleSheet(QStringLiteral("color: #888888; font-size: 10px;"));
    table_ = new QTableWidget(0, 2, this);
    table_->setObjectName(QStringLiteral("rule_preview_table"));
    table_->setHorizontalHeaderLabels({tr("File"), tr("Would")});
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setMinimumHeight(120);
    layout->addWidget(status_);
    layout->addWidget(table_);
    delay_ = new QTimer(this);
    // Each show_rule() call restarts the timer, so calls at 0, 100 and 200 ms lead to one plan, at
    // about 450 ms.
    delay_->setSingleShot(true);
    delay_->setInterval(TYPING_PAUSE_MS);
    connect(delay_, &QTimer::timeout, this, &RulePreview::start);
}

RulePreview::~RulePreview() {
    // A std::thread destroyed while still joinable ends the program, so the worker is joined
    // before the members go.
    stop_worker();
}

void RulePreview::show_rule(const Rule& rule) {
    rule_ = rule;
    // Raised now and not when the timer fires, so an answer to the previous rule that arrives
    // during the pause is already out of date in take().
    ++generation_;
    delay_->start();
}

void RulePreview::stop_worker() {
    if (cancel_) {
        // The flag goes up before the join; the other way round, the join would wait for the whole
        // plan.
        cancel_->store(true);
    }
    if (worker_.joinable()) {
        worker_.join();
    }
}

void RulePreview::start() {
    stop_worker();
    // Each worker gets a flag of its own and shares ownership of it, so the cancel given to the
    // last one does not carry over.
    cancel_ = std::make_shared<std::atomic<bool>>(false);
    status_->setText(tr("Looking at the watch folder…"));
    const quint64 generation = generation_;
    QPointer<RulePreview> self(this);
    // The configuration and the rule are copied into the thread, so show_rule() can replace rule_
    // while the worker reads.
    worker_ = std::thread([self, generation, config = config_, rule = rule_, cancel = cancel_] {
        int looked_at = 0;
        bool more = false;
        QList<RulePreviewRow> rows;
        if (!rule.pattern.isEmpty()) {
            rows = preview_rows(config, rule, MAX_ROWS, *cancel, &looked_at, &more);
        }
        if (cancel->load()) {
            return;
        }
        // Queued to the widget's thread; a widget gone by then takes nothing.
        QMetaObject::invokeMethod(
            self.data(),
            [self, generation, rows, looked_at, more] {
                if (self) {
                    self->take(generation, rows, looked_at, more);
                }
            },
            Qt::QueuedConnection);
    });
}

void RulePreview::take(quint64 generation, const QList<RulePreviewRow>& rows, int looked_at, bool more) {
    if (generation != generation_) {
        return; // a newer rule is on its way
    }
    // An empty pattern arrives here with no rows, which clears the table of the rule before.
    table_->setRowCount(static_cast<int>(rows.size()));
    for (int row = 0; row < rows.size(); ++row) {
        table_->setItem(row, 0, new QTableWidgetItem(rows[row].file_name));
        table_->setItem(row, 1, new QTableWidgetItem(rows[row].outcome));
    }
    // The generation matched, so rule_ is still the rule these rows were planned for.
    if (rule_.pattern.isEmpty()) {
        status_->setText(tr("Type a pattern to see the files it takes"));
    } else if (more) {
        status_->setText(tr("The first %1 files this rule takes").arg(rows.size()));
    } else if (rows.isEmpty()) {
        status_->setText(looked_at == 0 ? tr("No file in the watch folder fits this rule")
                                        : tr("The files that fit are not taken by a run"));
    } else {
        status_->setText(tr("%n file(s) this rule takes", nullptr, static_cast<int>(rows.size())));
    }
    Q_EMIT shown();
}

} // namespace ordivane::ui
