// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// The history and undo dialog: the recent undoable operations, a file-name search over every
// recorded operation, one-click undo of a move, the all-time summary per category, the recent
// sessions and the data export. Every table is filled from the store; the dialog keeps no copy.
//
// Every table is read on the dialog's own worker thread: a LIKE over a large history can take
// half a second and the search follows every keystroke, so neither opening the dialog nor typing
// waits for the store. The tables fill when the answer arrives, and read "Loading..." until then.
// Only the answer to the newest request reaches the operations table; while one load runs,
// later requests collapse into one.
//
// The undos and the export work on that same thread, in the order asked, so a reload asked
// after an undo shows its result; the store may be held by another process for seconds, and the
// dialog goes on repainting and answering meanwhile. Its boxes (the question first, the outcome
// after) are shown on the GUI thread between the steps. One undo at a time: while one is under
// way every Undo button is disabled, and closing the dialog waits until it has answered.

#include "app/core/database/database.h"
#include "app/core/organizer/undo_service.h"
#include "app/ui/common/store_reads.h"
#include "app/ui/history/history_loader.h"

#include <QDate>
#include <QDialog>
#include <QHash>
#include <QString>

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTabWidget;

namespace ordivane::ui {

class DialogService;

// Pure cell texts of the operations table, shared with the tests.
namespace history_cells {
// A "2025-01-31T14:05:09.123456" timestamp as "14:05:09" when it is from `today`, else as
// "2025-01-31 14:05:09"; other texts unchanged.
QString time_text(const QString& timestamp, const QDate& today);
// The innermost folder that holds `path` ("" for a file in a root folder or an empty path).
QString folder_name(const QString& path);
// "{size_mb:.2f} MB" from 1 MB on, "{size_kb:.2f} KB" below.
QString size_text(qint64 bytes);
// What the Actions cell of a failed attempt says: its recorded reason.
QString failure_text(const std::optional<QString>& error_message);
// The file's name, followed by the name it was given when a collision renamed it on the move
// ("a.txt → a_2.txt").
QString file_text(const QString& filename, const QString& destination_path);
} // namespace history_cells

class HistoryViewer final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HistoryViewer)

public:
    HistoryViewer(Database& database, DialogService& dialogs, QWidget* parent = nullptr);
    ~HistoryViewer() override;

    // Refills the operations table with the search results for a non-empty text, else the
    // undoable list. The query runs off the GUI thread; the table changes when the answer arrives.
    void load_history(const std::optional<QString>& search_text = std::nullopt);
    // What a change of the search box does: the same as load_history.
    void search_history(const QString& text);
    // Reads the next page of the list on show and appends it; what scrolling to the table's
    // end does. Nothing while a load runs or when the list has no more rows.
    void load_more();
    // Whether the list shown has rows beyond those in the table.
    bool has_more() const { return has_more_; }
    // Looks the operation up, asks, undoes it and tells the outcome; returns at once, the store's
    // work happening off the GUI thread. Nothing while another undo is under way.
    void undo_operation(qint64 operation_id);
    // "Undo this run": shows what would be put back and what cannot be, asks, then undoes the
    // session's operations newest first and sums up what happened. As undo_operation, it returns
    // at once.
    void undo_run(qint64 session_id);
    // Refill the Statistics and the Sessions tab, also off the GUI thread.
    void load_statistics();
    void load_sessions();
    // Asks for the file, then writes it off the GUI thread and tells the outcome.
    void export_data();

    // True while an answer (to a search or any other load) is still to come.
    bool loading() const { return load_running_ || queued_load_.has_value(); }
    // From the click on an Undo (of a file or a run) until its last box has been answered.
    bool undo_running() const { return undo_running_; }
    // From the chosen file until the box that tells how the export went.
    bool export_running() const { return export_running_; }
    bool search_pending() const { return loading(); }

    // The worker that reads the store; it lives on the dialog's load thread.
    HistoryLoader* loader() const { return loader_.get(); }

    QLineEdit* search_box() const { return search_box_; }
    QTableWidget* history_table() const { return history_table_; }
    QTableWidget* stats_table() const { return stats_table_; }
    QTableWidget* sessions_table() const { return sessions_table_; }
    QPushButton* undo_run_button() const { return undo_run_button_; }
    QLabel* info_label() const { return info_label_; }
    QTabWidget* tabs() const { return tabs_; }

Q_SIGNALS:
    // Each time the last outstanding answer has been put in the tables.
    void loaded();
    // When an undo (of a file or of a run) has come to its end, whatever the outcome.
    void undo_finished();
    // After every undo that succeeds; `message` is "Restored successfully".
    void file_restored(const QString& filename, const QString& message);
    // The moment an undo has put a file back at `path`, before any box is shown: a watch on
    // that folder must leave it there.
    void file_put_back(const QString& path);

protected:
    // Closing while an undo is under way closes once it has answered, so its outcome is still
    // told and its restored files still reach the window.
    void done(int result) override;

private:
    QWidget* create_operations_tab();
    QWidget* create_statistics_tab();
    QWidget* create_sessions_tab();
    void request_load(HistoryRequest request);
    void start_load(const HistoryRequest& request);
    void on_load_answered(const HistoryAnswer& answer);
    void fill_history_table(const QList<OperationRow>& rows, const QHash<qint64, QString>& backups, bool append);
    void on_history_scrolled(int value);
    void fill_statistics(const QList<CategorySummaryRow>& rows);
    void fill_sessions(const QList<SessionRow>& rows);
    // The session of the selected row of the Sessions tab.
    std::optional<qint64> selected_session() const;
    // The steps of an undo after each answer of the store.
    void confirm_undo(const std::optional<OperationRow>& found);
    void tell_undo(const OperationRow& op, const UndoResult& result);
    void confirm_undo_run(qint64 session_id, const QList<UndoResult>& preview);
    void tell_undo_run(const QList<UndoResult>& results);
    // An undo's store work that threw: said as a failed undo.
    void undo_threw(const std::exception_ptr& failure);
    void set_undo_running(bool running);
    void end_undo();

    Database& database_;
    DialogService& dialogs_;
    UndoService undo_service_;

    QTabWidget* tabs_ = nullptr;
    QLineEdit* search_box_ = nullptr;
    QTableWidget* history_table_ = nullptr;
    QTableWidget* stats_table_ = nullptr;
    QTableWidget* sessions_table_ = nullptr;
    QLabel* info_label_ = nullptr;
    QLabel* stats_loading_label_ = nullptr;
    QLabel* sessions_loading_label_ = nullptr;
    QPushButton* undo_run_button_ = nullptr;
    QPushButton* export_button_ = nullptr;

    // Every load of the operations table takes the next generation; an answer is shown only if its
    // generation is still the newest, so a late answer never replaces what a later load put there.
    std::uint64_t generation_ = 0;
    bool load_running_ = false;
    std::optional<HistoryRequest> queued_load_;
    bool undo_running_ = false;
    bool export_running_ = false;
    // A close asked for while an undo was under way, done when it ends.
    std::optional<int> close_pending_;
    // The list in the operations table: its search text ("" for the undoable list), how many of
    // its rows are shown and whether the store may hold more.
    QString shown_search_;
    int shown_rows_ = 0;
    bool has_more_ = false;
    std::unique_ptr<HistoryLoader> loader_;
    // Declared last, so it goes first: its destructor waits for the load under way, which uses
    // the loader and the store.
    StoreReads reads_;
};

} // namespace ordivane::ui
