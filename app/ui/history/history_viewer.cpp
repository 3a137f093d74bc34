// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/ui/history/history_viewer.h"

#include "app/core/common/human_size.h"
#include "app/core/common/logger.h"
#include "app/ui/common/dialog_service.h"
#include "app/ui/common/locale_format.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace ordivane::ui {

namespace history_cells {

// Shows past file operations, totals per category and sessions in three tables, and lets the user
// undo one operation or a whole run and export the data. Loads go through request_load(), which
// runs one at a time and merges later requests into a single waiting one; on_load_answered() fills
// the tables and starts what waits. A generation number keeps answers to outdated searches out of
// the operations table. An undo is a chain of look up, ask, carry out and tell; undo_running_ is
// set throughout, blocking a second undo and the closing of the dialog, so each way out must reach
// end_undo().
QString time_text(const QString& timestamp, const QDate& today) {
    const qsizetype t = timestamp.indexOf(QLatin1Char('T'));
    // Text without a "T", the empty one included, is shown just as it is stored.
    if (t < 0) {
        return timestamp;
    }
    // Eight characters are hours, minutes and seconds, which cuts off fractions and a time zone:
    // "T09:30:15.123456" gives "09:30:15".
    const QString time = timestamp.mid(t + 1, 8);
    const QString date = timestamp.left(t);
    if (QDate::fromString(date, Qt::ISODate) == today) {
        return time;
    }
    const QDate day = QDate::fromString(date, Qt::ISODate);
    // A date that cannot be parsed is never equal to today, so it ends up here and is shown as
    // stored, followed by the time.
    return (day.isValid() ? locale_format::date(day) : date) + QLatin1Char(' ') + time;
}

// Gives the last folder of a file's path, without looking at the disk: "/data/in/a.pdf" has the
// parent "/data/in" and gives "in".
QString folder_name(const QString& path) {
    if (path.isEmpty()) {
        return {};
    }
    const QString parent = QFileInfo(path).path();
    // QFileInfo answers "." for a bare file name such as "a.pdf", which names no folder, so the
    // cell stays empty.
    if (parent == QLatin1String(".")) {
        return {};
    }
    // The root folder has an empty file name, which is the answer for a file lying there.
    return QFileInfo(parent).fileName();
}

// From 1048576 bytes (1024 * 1024) the shared megabyte text is used, below that kilobytes with two
// decimals: 1536 gives "1.50 KB". One byte under the limit is rounded to "1024.00 KB", and a
// negative size counts as 0.
QString size_text(qint64 bytes) {
    if (bytes >= 1048576) {
        return megabytes_text(bytes);
    }
    return QStringLiteral("%1 KB").arg(static_cast<double>(std::max<qint64>(bytes, 0)) / 1024.0, 0, 'f', 2);
}

// A missing message, an empty one and one of blanks alone all give the plain "Failed", so no colon
// is left without a reason. The translation context is spelled out because a free function has no
// tr(); it must stay equal to the class's full name for the texts to be found.
QString failure_text(const std::optional<QString>& error_message) {
    const QString reason = error_message.value_or(QString()).trimmed();
    if (reason.isEmpty()) {
        return QCoreApplication::translate("ordivane::ui::HistoryViewer", "Failed");
    }
    return QCoreApplication::translate("ordivane::ui::HistoryViewer", "Failed: %1").arg(reason);
}

// Shows a new name only where the file got one: "a.pdf" stored as "/docs/a_1.pdf" gives "a.pdf →
// a_1.pdf", while an unchanged name or a missing destination gives "a.pdf".
QString file_text(const QString& filename, const QString& destination_path) {
    const QString final_name = destination_path.isEmpty() ? QString() : QFileInfo(destination_path).fileName();
    if (final_name.isEmpty() || final_name == filename) {
        return filename;
    }
    return filename + QStringLiteral(" → ") + final_name;
}

} // namespace history_cells

namespace {

QString occupied_text(PathEntry entry, const OperationRow& op) {
    const QString what =
        entry == PathEntry::folder ? QCoreApplication::translate("ordivane::ui::HistoryViewer", "A folder")
        : entry == PathEntry::file ? QCoreApplication::translate("ordivane::ui::HistoryViewer", "A file")
                                   : QCoreApplication::translate("ordivane::ui::HistoryViewer", "Something");
    // All three texts go into one arg() call, which fills the places in a single pass. With
    // chained calls a path that contains "%2" would itself be filled in.
    return QCoreApplication::translate("ordivane::ui::HistoryViewer",
                                       "Cannot undo: %1 already exists at the original location:\n%2\n\n"
                                       "Nothing was moved or overwritten. The file is still at:\n%3")
        .arg(what, op.original_path, op.destination_path);
}

// An undo record is not offered an undo of its own: taking the undo back is organizing the
// file again, which the organizer does with today's rules.
bool undoable(const OperationRow& op) {
    // Decides only whether a row gets a button. The row may be out of date by the time of the
    // click, so confirm_undo() asks UndoService::refusal() again with the operation read afresh.
    return op.success && op.can_undo && !op.destination_path.isEmpty() && op.operation_type != QLatin1String("undo");
}

// The table has no parent yet; the layout it is added to gives it one, and with it an owner. Cells
// are read-only, and a click selects the whole row.
QTableWidget* make_table(const QStringList& headers, const char* object_name) {
    auto* table = new QTableWidget(0, static_cast<int>(headers.size()));
    table->setObjectName(QLatin1String(object_name));
    table->setHorizontalHeaderLabels(headers);
    table->horizontalHeader()->setStretchLastSection(true);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    return table;
}

void set_text(QTableWidget* table, int row, int column, const QString& text) {
    // The table owns the new item and deletes the one that was in that cell before.
    table->setItem(row, column, new QTableWidgetItem(text));
}

QString loading_text() {
    return QCoreApplication::translate("ordivane::ui::HistoryViewer", "Loading...");
}

// Shown under a table while its rows are on their way.
QLabel* loading_label(const char* object_name) {
    auto* label = new QLabel(loading_text());
    label->setObjectName(QLatin1String(object_name));
    label->setStyleSheet(QStringLiteral("color: #888888;"));
    // Hidden until request_load() shows it; on_load_answered() hides it again when no further load
    // for its table waits.
    label->hide();
    return label;
}

// Every column but the stretching last one as wide as its texts: file names and timestamps
// would otherwise be cut to "invoice_0042..." in the default width.
void fit_columns(QTableWidget* table) {
    // Writing the test as column + 1 leaves out the last column and also holds for a table without
    // columns.
    for (int column = 0; column + 1 < table->columnCount(); ++column) {
        table->resizeColumnToContents(column);
    }
}

// What a failed store task says, for its box.
QString reason_of(const std::exception_ptr& failure) {
    // Throwing it again is the way to reach the text inside an exception_ptr, which must not be
    // null here. Anything not derived from std::exception has no text to give, so the box then
    // ends after its fixed words.
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QString();
    }
}

} // namespace

HistoryViewer::HistoryViewer(Database& database, DialogService& dialogs, QWidget* parent)
    : QDialog(parent), database_(database), dialogs_(dialogs), undo_service_(database),
      loader_(std::make_unique<HistoryLoader>(database)) {
    // A queued signal carries a copy of its argument to the other thread, and Qt's meta-type
    // system has to know the type to make that copy.
    qRegisterMetaType<HistoryAnswer>();
    // The loads run on the store's reading thread, one at a time (a burst of keystrokes never
    // has more than one query running); the answer comes back queued, on the GUI thread.
    connect(loader_.get(), &HistoryLoader::answered, this, &HistoryViewer::on_load_answered, Qt::QueuedConnection);

    setWindowTitle(tr("Operation History & Undo"));
    setGeometry(100, 100, 1000, 600);

    auto* layout = new QVBoxLayout(this);

    auto* title = new QLabel(tr("📜 File Organization History"));
    title->setFont(QFont(QStringLiteral("Segoe UI"), 16, QFont::Bold));
    layout->addWidget(title);

    tabs_ = new QTabWidget;
    // This tab must stay the first one: the Find shortcut brings it to the front by its index 0.
    tabs_->addTab(create_operations_tab(), tr("Recent Operations"));
    tabs_->addTab(create_statistics_tab(), tr("Statistics"));
    tabs_->addTab(create_sessions_tab(), tr("Sessions"));
    layout->addWidget(tabs_);

    auto* buttons = new QHBoxLayout;
    auto* refresh = new QPushButton(tr("🔄 Refresh"));
    refresh->setObjectName(QStringLiteral("refresh_button"));
    connect(refresh, &QPushButton::clicked, this, [this] { load_history(); });
    buttons->addWidget(refresh);
    export_button_ = new QPushButton(tr("📤 Export Data"));
    export_button_->setObjectName(QStringLiteral("export_button"));
    connect(export_button_, &QPushButton::clicked, this, &HistoryViewer::export_data);
    buttons->addWidget(export_button_);
    buttons->addStretch();
    auto* close = new QPushButton(tr("Close"));
    close->setObjectName(QStringLiteral("close_button"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(close);
    layout->addLayout(buttons);

    // All three tables in one trip to the worker.
    request_load(HistoryRequest{0, QString(), 0, true, true});
}

HistoryViewer::~HistoryViewer() {
    // Hiding the table on the way out moves its scroll bar, which must not ask for more rows.
    disconnect(history_table_->verticalScrollBar(), nullptr, this, nullptr);
    // The reading thread goes first (see the members): it waits for the one query under way at
    // most, a request still queued is never run, and the answer posted to this object is dropped.
}

QWidget* HistoryViewer::create_operations_tab() {
    auto* tab = new QWidget;
    auto* layout = new QVBoxLayout(tab);

    auto* search_row = new QHBoxLayout;
    auto* search_label = new QLabel(tr("&Search:"));
    search_row->addWidget(search_label);
    search_box_ = new QLineEdit;
    search_box_->setObjectName(QStringLiteral("search_box"));
    search_label->setBuddy(search_box_);
    // The shortcut belongs to the dialog, not to the tab, so it also works while another tab is in
    // front. That is why it switches tabs before it moves the focus.
    auto* find = new QShortcut(QKeySequence::Find, this);
    connect(find, &QShortcut::activated, this, [this] {
        tabs_->setCurrentIndex(0);
        search_box_->setFocus(Qt::ShortcutFocusReason);
        search_box_->selectAll();
    });
    search_box_->setPlaceholderText(tr("Enter filename to search..."));
    // Each keystroke asks for a load. request_load() keeps this cheap: while one query runs, only
    // the newest text waits.
    connect(search_box_, &QLineEdit::textChanged, this, &HistoryViewer::search_history);
    search_row->addWidget(search_box_);
    layout->addLayout(search_row);

    history_table_ = make_table(
        {tr("Time"), tr("Filename"), tr("From"), tr("To"), tr("Category"), tr("Size"), tr("Actions")}, "history_table");
    history_table_->setAlternatingRowColors(true);
    connect(history_table_->verticalScrollBar(), &QScrollBar::valueChanged, this, &HistoryViewer::on_history_scrolled);
    layout->addWidget(history_table_);

    info_label_ = new QLabel(tr("Select an operation to undo"));
    info_label_->setObjectName(QStringLiteral("info_label"));
    info_label_->setStyleSheet(QStringLiteral("color: #888888;"));
    layout->addWidget(info_label_);
    return tab;
}

QWidget* HistoryViewer::create_statistics_tab() {
    auto* tab = new QWidget;
    auto* layout = new QVBoxLayout(tab);
    stats_table_ =
        make_table({tr("Category"), tr("Files"), tr("Total Size"), tr("Duplicates"), tr("Errors")}, "stats_table");
    layout->addWidget(stats_table_);
    stats_loading_label_ = loading_label("stats_loading_label");
    layout->addWidget(stats_loading_label_);
    return tab;
}

QWidget* HistoryViewer::create_sessions_tab() {
    auto* tab = new QWidget;
    auto* layout = new QVBoxLayout(tab);
    sessions_table_ = make_table(
        {tr("Start Time"), tr("End Time"), tr("Mode"), tr("Watch Folder"), tr("Files Processed")}, "sessions_table");
    layout->addWidget(sessions_table_);
    sessions_loading_label_ = loading_label("sessions_loading_label");
    layout->addWidget(sessions_loading_label_);
    auto* row = new QHBoxLayout;
    undo_run_button_ = new QPushButton(tr("↩️ Undo this run"), tab);
    undo_run_button_->setObjectName(QStringLiteral("undo_run_button"));
    undo_run_button_->setToolTip(tr("Take back everything the selected run did, newest first"));
    undo_run_button_->setEnabled(false);
    connect(sessions_table_, &QTableWidget::itemSelectionChanged, this,
            [this] { undo_run_button_->setEnabled(!undo_running_ && selected_session().has_value()); });
    connect(undo_run_button_, &QPushButton::clicked, this, [this] {
        if (const std::optional<qint64> session = selected_session()) {
            undo_run(*session);
        }
    });
    row->addWidget(undo_run_button_);
    row->addStretch();
    layout->addLayout(row);
    return tab;
}

void HistoryViewer::load_history(const std::optional<QString>& search_text) {
    // An absent search text becomes the empty one, which stands for the undoable list. The
    // generation of 0 is a placeholder that request_load() replaces.
    request_load(HistoryRequest{0, search_text.value_or(QString()), 0, false, false});
}

void HistoryViewer::load_more() {
    // Scrolling sends many events, and shown_rows_ moves on only when a page has been filled in.
    // Asking again before that would read the same page twice.
    if (loading() || !has_more_) {
        return;
    }
    // The same list, so the same generation: a new search or a reload still overtakes it.
    load_running_ = true;
    // Continues the list on screen, so it uses the search text of the last first page shown and
    // not what the box holds now. With 100 rows shown, the offset is 100 and the page starts at
    // the 101st. It skips request_load(), so a request that waits there has offset 0.
    start_load(HistoryRequest{generation_, shown_search_, shown_rows_, false, false});
}

void HistoryViewer::on_history_scrolled(int value) {
    if (value >= history_table_->verticalScrollBar()->maximum()) {
        load_more();
    }
}

void HistoryViewer::search_history(const QString& text) {
    load_history(text);
}

void HistoryViewer::load_statistics() {
    // Having no operations text leaves the operations table and its generation alone, so a search
    // under way is still shown when it comes back.
    request_load(HistoryRequest{0, std::nullopt, 0, true, false});
}

void HistoryViewer::load_sessions() {
    request_load(HistoryRequest{0, std::nullopt, 0, false, true});
}

void HistoryViewer::request_load(HistoryRequest request) {
    if (request.operations) {
        // Taken at the time of asking, not of starting, so an answer already on its way is
        // outdated from this moment on.
        request.generation = ++generation_;
        info_label_->setText(loading_text());
    }
    if (request.statistics) {
        stats_loading_label_->show();
    }
    if (request.sessions) {
        sessions_loading_label_->show();
    }
    if (!load_running_) {
        start_load(request);
        return;
    }
    // One load at a time: what waits is the union of everything asked since, with the newest
    // operations text (an older one would only be dropped when it came back).
    if (queued_load_) {
        // The newer request has no interest in the operations, so the waiting text is taken over
        // together with its generation. If a search with generation 5 waits and statistics are
        // asked for, one request with both and generation 5 remains; with the default 0 its rows
        // would be dropped on return.
        if (!request.operations) {
            request.operations = std::move(queued_load_->operations);
            request.generation = queued_load_->generation;
        }
        request.statistics = request.statistics || queued_load_->statistics;
        request.sessions = request.sessions || queued_load_->sessions;
    }
    queued_load_ = std::move(request);
}

void HistoryViewer::start_load(const HistoryRequest& request) {
    // Cleared only in on_load_answered(). A load that ended without an answer would leave each
    // later request waiting, so the loader must answer in every case.
    load_running_ = true;
    // The task gets just the loader, so nothing it runs on the reading thread touches the dialog's
    // widgets or members. The loader has to outlive the task.
    HistoryLoader* loader = loader_.get();
    // The loader answers through its signal; it never throws.
    reads_.run(
        this, [loader, request] { loader->load(request); }, [] {});
}

void HistoryViewer::on_load_answered(const HistoryAnswer& answer) {
    load_running_ = false;
    bool statistics_to_come = false;
    bool sessions_to_come = false;
    // The waiting request is taken out and started before the tables are filled, so the next query
    // runs while the rows are being built. The two flags are noted first, to keep a loading label
    // visible when the same table will be filled again.
    if (queued_load_) {
        const HistoryRequest next = std::move(*queued_load_);
        queued_load_.reset();
        statistics_to_come = next.statistics;
        sessions_to_come = next.sessions;
        start_load(next);
    }
    // These two tabs are only ever filled whole, so any answer is the newest one so far.
    if (answer.statistics) {
        stats_loading_label_->setVisible(statistics_to_come);
        fill_statistics(*answer.statistics);
    }
    if (answer.sessions) {
        sessions_loading_label_->setVisible(sessions_to_come);
        fill_sessions(*answer.sessions);
    }
    // A later request for the operations table has taken a newer generation; this answer is older.
    if (answer.operations && answer.generation == generation_) {
        // Only a first page sets the text that load_more() continues with; later pages belong to
        // the same list.
        if (answer.offset == 0) {
            shown_search_ = answer.search;
        }
        fill_history_table(*answer.operations, answer.backups, answer.offset > 0);
    }
    if (!loading()) {
        Q_EMIT loaded();
    }
}

void HistoryViewer::fill_history_table(const QList<OperationRow>& rows, const QHash<qint64, QString>& backups,
                                       bool append) {
    try {
        // Dropping every row first discards all cells and Undo buttons of the previous content.
        if (!append) {
            history_table_->setRowCount(0);
            shown_rows_ = 0;
        }
        // New rows start behind those present, or at 0 after the reset. A second page of 40 behind
        // 100 rows fills rows 100 to 139.
        const int first = history_table_->rowCount();
        history_table_->setRowCount(first + static_cast<int>(rows.size()));
        // Read once, so that all rows of a page are measured against the same day even if midnight
        // passes meanwhile.
        const QDate today = QDate::currentDate();
        for (int index = 0; index < rows.size(); ++index) {
            const int row = first + index;
            const OperationRow& op = rows.at(index);
            set_text(history_table_, row, 0, history_cells::time_text(op.timestamp, today));
            // The cell shows a shortened time, so the stored timestamp stays readable here.
            history_table_->item(row, 0)->setToolTip(op.timestamp);
            set_text(history_table_, row, 1, history_cells::file_text(op.filename, op.destination_path));
            set_text(history_table_, row, 2, history_cells::folder_name(op.original_path));
            set_text(history_table_, row, 3, history_cells::folder_name(op.destination_path));
            if (const auto backup = backups.constFind(op.id); backup != backups.constEnd()) {
                const QString tip = tr("Backup copy: %1").arg(*backup);
                history_table_->item(row, 1)->setToolTip(tip);
                history_table_->item(row, 3)->setToolTip(tip);
            }
            set_text(history_table_, row, 4, op.category);
            set_text(history_table_, row, 5, history_cells::size_text(op.file_size));
            // The last column has three forms: the reason of a failure, an Undo button, or nothing
            // for a success that cannot be undone.
            if (!op.success) {
                const QString reason = history_cells::failure_text(op.error_message);
                set_text(history_table_, row, 6, reason);
                history_table_->item(row, 6)->setToolTip(reason);
            } else if (undoable(op)) {
                auto* undo = new QPushButton(tr("↩️ Undo"));
                // A page can arrive while an undo is running, so a new button takes over the
                // present state instead of starting enabled.
                undo->setEnabled(!undo_running_);
                undo->setAccessibleName(tr("Undo %1").arg(op.filename));
                undo->setToolTip(tr("Move %1 back to %2").arg(op.filename, op.original_path));
                // Copied for the click handler, because the row it comes from belongs to the
                // answer, which is gone when the user clicks.
                const qint64 id = op.id;
                // Queued: the undo reloads the table, which deletes this button, and its modal
                // boxes run nested event loops; neither may happen inside the button's own click.
                connect(
                    undo, &QPushButton::clicked, this, [this, id] { undo_operation(id); }, Qt::QueuedConnection);
                history_table_->setCellWidget(row, 6, undo);
            }
        }
        shown_rows_ += static_cast<int>(rows.size());
        // A full page may have more behind it; a short one is the end of the list.
        has_more_ = rows.size() >= HISTORY_PAGE;
        fit_columns(history_table_);
        info_label_->setText(tr("Showing %1 operations").arg(shown_rows_));
    } catch (const std::exception& e) {
        log_error_with_trace("Failed to load history: " + std::string(e.what()), e);
        dialogs_.critical(this, tr("Error"), tr("Failed to load history:\n") + QString::fromUtf8(e.what()));
    }
}

// Goes through the buttons already in the table; rows without one have no cell widget and are
// skipped. Buttons made later read undo_running_ when they are created.
void HistoryViewer::set_undo_running(bool running) {
    undo_running_ = running;
    for (int row = 0; row < history_table_->rowCount(); ++row) {
        if (QWidget* undo = history_table_->cellWidget(row, 6)) {
            undo->setEnabled(!running);
        }
    }
    undo_run_button_->setEnabled(!running && selected_session().has_value());
}

// The common end of each undo, whether it succeeded, failed or was declined. Leaving it out on
// some path would keep the buttons disabled and the dialog impossible to close.
void HistoryViewer::end_undo() {
    set_undo_running(false);
    Q_EMIT undo_finished();
    // The remembered result is cleared as it is taken, so a wish to close made during the undo is
    // carried out once, after the signal has gone out.
    if (const std::optional<int> result = std::exchange(close_pending_, std::nullopt)) {
        QDialog::done(*result);
    }
}

// Qt leads accept() and reject() through here, so the Close button and the Escape key are both
// held back while an undo runs. The result of the last attempt is kept for end_undo().
void HistoryViewer::done(int result) {
    if (undo_running_) {
        close_pending_ = result;
        return;
    }
    QDialog::done(result);
}

// Takes an exception from any step of an undo, for one operation or a run. The box comes before
// end_undo(), so no second undo can start beneath it.
void HistoryViewer::undo_threw(const std::exception_ptr& failure) {
    log_store_failure("Failed to undo operation", failure);
    dialogs_.critical(this, tr("Error"), tr("Failed to undo:\n") + reason_of(failure));
    end_undo();
}

void HistoryViewer::undo_operation(qint64 operation_id) {
    // A second click queued behind the first must not start a second undo under its boxes.
    if (undo_running_) {
        return;
    }
    // Set before the lookup, not just before the move, so the whole chain with its questions
    // counts as one undo.
    set_undo_running(true);
    // The operation is read afresh from its id, because the table may show an older state. What is
    // found goes on to confirm_undo(), an exception to undo_threw().
    reads_.run(
        this, [this, operation_id] { return undo_service_.find_operation(operation_id); },
        [this](const std::optional<OperationRow>& found) { confirm_undo(found); },
        [this](const std::exception_ptr& failure) { undo_threw(failure); });
}

void HistoryViewer::confirm_undo(const std::optional<OperationRow>& found) {
    if (!found) {
        dialogs_.warning(this, tr("Error"), tr("Operation not found"));
        end_undo();
        return;
    }
    // A copy, because the callback further down needs the operation after this function has
    // returned.
    const OperationRow op = *found;
    // Checked before the question, so the user is not asked to agree to something that will be
    // refused. Any refusal other than already_undone is told as an operation that moved no file.
    if (const std::optional<UndoStatus> refused = UndoService::refusal(op)) {
        dialogs_.warning(this, tr("Cannot Undo"),
                         *refused == UndoStatus::already_undone
                             ? tr("This operation has already been undone:\n") + op.filename
                             : tr("This operation moved no file, so there is nothing to undo:\n") + op.filename);
        end_undo();
        return;
    }

    // Undoing a copy removes the copy and leaves the original, while undoing a move brings the
    // file back, so the user has to be asked two different questions.
    const QString question =
        op.operation_type == QLatin1String("copy")
            ? tr("Undo this copy?\n\nFile: %1\nThe copy will be removed: %2\nThe original stays: %3")
                  .arg(op.filename, op.destination_path, op.original_path)
            : tr("Undo this operation?\n\nFile: %1\nWill move from: %2\nBack to: %3")
                  .arg(op.filename, op.destination_path, op.original_path);
    if (!dialogs_.ask_yes_no(this, tr("Confirm Undo"), question)) {
        end_undo();
        return;
    }
    // The undo service never throws; its store may keep it waiting while another process writes.
    const qint64 id = op.id;
    reads_.run(
        this, [this, id] { return undo_service_.undo(id); },
        [this, op](const UndoResult& result) {
            // Told first and ended afterwards: the boxes open while undo_running_ is still set, so
            // the Undo buttons stay disabled under them.
            tell_undo(op, result);
            end_undo();
        },
        [this](const std::exception_ptr& failure) { undo_threw(failure); });
}

// Only a restored file leaves the switch through break and reaches the success part below; each
// other status shows its own box and returns.
void HistoryViewer::tell_undo(const OperationRow& op, const UndoResult& result) {
    switch (result.status) {
    case UndoStatus::restored:
        break;
    case UndoStatus::file_missing:
        dialogs_.warning(this, tr("File Not Found"), tr("Cannot undo: File not found at:\n") + op.destination_path);
        return;
    case UndoStatus::original_occupied:
        dialogs_.warning(this, tr("Original Location Occupied"), occupied_text(result.occupant, op));
        return;
    case UndoStatus::not_the_moved_file:
        dialogs_.warning(this, tr("Cannot Undo"),
                         tr("Cannot undo: what is now at\n%1\nis not the file that was moved (%2).\n\n"
                            "Nothing was moved.")
                             .arg(op.destination_path, result.detail));
        return;
    case UndoStatus::not_found:
        dialogs_.warning(this, tr("Error"), tr("Operation not found"));
        return;
    case UndoStatus::not_undoable:
    case UndoStatus::already_undone:
        dialogs_.warning(this, tr("Cannot Undo"), tr("This operation has already been undone:\n") + op.filename);
        // The table offered an undo that is no longer possible, so its rows are out of date and
        // are read again.
        load_history();
        return;
    case UndoStatus::store_failed:
    case UndoStatus::failed:
        dialogs_.critical(this, tr("Error"), tr("Failed to undo:\n") + result.detail);
        return;
    }

    // With a copy nothing came back to the original path, so file_put_back is not sent;
    // file_restored is sent in both cases.
    if (op.operation_type == QLatin1String("copy")) {
        dialogs_.information(this, tr("Success"), tr("Copy removed:\n") + op.destination_path);
        Q_EMIT file_restored(op.filename, tr("Restored successfully"));
        load_history();
        return;
    }
    // Sent before the box, which holds this function up until the user closes it. One undo can
    // bring back a second file, which is announced with its own path.
    Q_EMIT file_put_back(op.original_path);
    if (!result.also_restored.isEmpty()) {
        Q_EMIT file_put_back(result.also_restored);
    }
    dialogs_.information(this, tr("Success"), tr("File restored:\n") + op.filename);
    Q_EMIT file_restored(op.filename, tr("Restored successfully"));
    load_history();
}

void HistoryViewer::fill_statistics(const QList<CategorySummaryRow>& rows) {
    try {
        stats_table_->setRowCount(0);
        stats_table_->setRowCount(static_cast<int>(rows.size()));
        for (int row = 0; row < rows.size(); ++row) {
            const CategorySummaryRow& summary = rows.at(row);
            set_text(stats_table_, row, 0, summary.category);
            set_text(stats_table_, row, 1, QString::number(summary.total_files));
            set_text(stats_table_, row, 2, history_cells::size_text(summary.total_size));
            set_text(stats_table_, row, 3, QString::number(summary.total_duplicates));
            // The summary has no error count; failures are a category row of their own.
            set_text(stats_table_, row, 4, QStringLiteral("0"));
        }
        fit_columns(stats_table_);
    } catch (const std::exception& e) {
        // Only logged, without a box, unlike a failure in the operations table.
        app_logger().error("Failed to load statistics: {}", e.what());
    }
}

void HistoryViewer::fill_sessions(const QList<SessionRow>& rows) {
    try {
        sessions_table_->setRowCount(0);
        sessions_table_->setRowCount(static_cast<int>(rows.size()));
        for (int row = 0; row < rows.size(); ++row) {
            const SessionRow& session = rows.at(row);
            set_text(sessions_table_, row, 0, session.start_time);
            // The session's id travels unseen with the first cell; selected_session() reads it
            // from there.
            sessions_table_->item(row, 0)->setData(Qt::UserRole, session.id);
            // A session without an end time has not been closed in the store, so it is shown as
            // running.
            set_text(sessions_table_, row, 1, session.end_time.value_or(tr("Running...")));
            set_text(sessions_table_, row, 2, session.mode);
            set_text(sessions_table_, row, 3, session.watch_folder);
            set_text(sessions_table_, row, 4, QString::number(session.files_processed));
        }
        fit_columns(sessions_table_);
    } catch (const std::exception& e) {
        app_logger().error("Failed to load sessions: {}", e.what());
    }
}

std::optional<qint64> HistoryViewer::selected_session() const {
    const QList<QTableWidgetItem*> selected = sessions_table_->selectedItems();
    if (selected.isEmpty()) {
        return std::nullopt;
    }
    // The selection may begin in any column, but only column 0 carries the id, so that cell of the
    // same row is fetched.
    const QTableWidgetItem* first = sessions_table_->item(selected.first()->row(), 0);
    // A cell without an id has to be caught here, because toLongLong() would turn the missing
    // value into 0, which looks like a real id.
    if (first == nullptr || !first->data(Qt::UserRole).isValid()) {
        return std::nullopt;
    }
    return first->data(Qt::UserRole).toLongLong();
}

namespace {

// At most `limit` lines, then how many more there are.
QString listed(const QStringList& lines, int limit = 15) {
    QStringList shown = lines.mid(0, limit);
    if (lines.size() > limit) {
        shown << HistoryViewer::tr("... and %1 more").arg(lines.size() - limit);
    }
    return shown.join(QLatin1Char('\n'));
}

// One line of the preview. The arrow points from where the file is now back to where it came from,
// the reverse of the original move.
QString would_do(const OperationRow& op) {
    if (op.operation_type == QLatin1String("copy")) {
        return HistoryViewer::tr("%1: the copy %2 is removed").arg(op.filename, op.destination_path);
    }
    return QStringLiteral("%1: %2 → %3").arg(op.filename, op.destination_path, op.original_path);
}

} // namespace

void HistoryViewer::undo_run(qint64 session_id) {
    if (undo_running_) {
        return;
    }
    set_undo_running(true);
    // Only the preview is asked for here; undo_session() is not called before the user has agreed
    // in confirm_undo_run().
    reads_.run(
        this, [this, session_id] { return undo_service_.preview_session(session_id); },
        [this, session_id](const QList<UndoResult>& preview) { confirm_undo_run(session_id, preview); },
        [this](const std::exception_ptr& failure) { undo_threw(failure); });
}

void HistoryViewer::confirm_undo_run(qint64 session_id, const QList<UndoResult>& preview) {
    if (preview.isEmpty()) {
        dialogs_.information(this, tr("Undo Run"), tr("Nothing of this run is left to undo."));
        end_undo();
        return;
    }
    QStringList back, cannot;
    for (const UndoResult& would : preview) {
        // In a preview, restored means that the undo would succeed. Everything else goes into the
        // second list with its reason, so the user sees both before deciding.
        if (would.status == UndoStatus::restored) {
            back << would_do(*would.operation);
        } else {
            cannot << QStringLiteral("%1: %2").arg(would.operation->filename, describe(would));
        }
    }
    // The number goes in first and the list last. Each chained arg() scans the text again, so a
    // file name containing "%1" or "%2" must not be in it while a place is still to be filled.
    QString question = tr("Undo this run, newest first?\n\nWill be put back (%1):\n%2")
                           .arg(back.size())
                           .arg(back.isEmpty() ? tr("nothing") : listed(back));
    if (!cannot.isEmpty()) {
        question += tr("\n\nCannot be undone (%1), left as they are:\n%2").arg(cannot.size()).arg(listed(cannot));
    }
    // With nothing to put back there is nothing to agree to, so the same text is shown as a
    // warning instead of a question.
    if (back.isEmpty()) {
        dialogs_.warning(this, tr("Cannot Undo"), question);
        end_undo();
        return;
    }
    if (!dialogs_.ask_yes_no(this, tr("Confirm Undo Run"), question)) {
        end_undo();
        return;
    }
    reads_.run(
        this, [this, session_id] { return undo_service_.undo_session(session_id); },
        [this](const QList<UndoResult>& results) {
            tell_undo_run(results);
            end_undo();
        },
        [this](const std::exception_ptr& failure) { undo_threw(failure); });
}

void HistoryViewer::tell_undo_run(const QList<UndoResult>& results) {
    int restored = 0;
    QStringList failed;
    for (const UndoResult& result : results) {
        if (result.status == UndoStatus::restored) {
            ++restored;
            // Each restored operation is announced by itself. For a copy the file at the original
            // path never left, so only file_restored is sent.
            if (result.operation->operation_type != QLatin1String("copy")) {
                Q_EMIT file_put_back(result.operation->original_path);
            }
            if (!result.also_restored.isEmpty()) {
                Q_EMIT file_put_back(result.also_restored);
            }
            Q_EMIT file_restored(result.operation->filename, tr("Restored successfully"));
        } else {
            // A failure may come without an operation, for instance when none could be named; its
            // line then has an empty name before the reason.
            failed << QStringLiteral("%1: %2").arg(result.operation ? result.operation->filename : QString(),
                                                   describe(result));
        }
    }
    QString summary = tr("Undone: %1 of this run's operations.").arg(restored);
    if (!failed.isEmpty()) {
        summary += tr("\n\nNot undone (%1):\n%2").arg(failed.size()).arg(listed(failed));
        dialogs_.warning(this, tr("Run Partly Undone"), summary);
    } else {
        dialogs_.information(this, tr("Success"), summary);
    }
    // Read again even after a partial failure, because some of the operations may have been
    // undone.
    load_history();
}

void HistoryViewer::export_data() {
    // The time stamp goes down to the second, so exports made one after the other get different
    // names. It has no colons, which Windows does not allow in file names.
    const QString proposed = QStringLiteral("file_organizer_data_%1.json")
                                 .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss")));
    const QString path = dialogs_.get_save_file_name(this, tr("Export Data"), proposed, tr("JSON Files (*.json)"));
    // An empty path means that the user cancelled. The flag is set only after this point, so a
    // cancelled box leaves the button as it was.
    if (path.isEmpty() || export_running_) {
        return;
    }
    export_running_ = true;
    export_button_->setEnabled(false);
    // Shared by both callbacks, so success and failure alike free the button for the next export.
    const auto finished = [this] {
        export_running_ = false;
        export_button_->setEnabled(true);
    };
    // The task captures the database itself and a copy of the path, not the dialog, so it uses
    // none of the dialog's members on the other thread.
    Database& database = database_;
    reads_.run(
        this, [&database, path] { database.export_data(path); },
        [this, path, finished] {
            finished();
            dialogs_.information(this, tr("Success"), tr("Data exported to:\n") + path);
        },
        [this, finished](const std::exception_ptr& failure) {
            finished();
            dialogs_.critical(this, tr("Error"), tr("Failed to export:\n") + reason_of(failure));
        });
}

} // namespace ordivane::ui
