// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// The history and undo dialog: the recent undoable operations, a file-name search over every
// recorded operation, one-click undo of a move, the all-time summary per category, the recent
// sessions and the data export. Every table is filled from the store; the dialog keeps no copy.
//
// Searching runs on a worker thread: a LIKE over a large history can take half a second, and
// the search follows every keystroke. Only the answer to the newest request reaches the table;
// while one query runs, later requests collapse into the newest one.

#include "app/core/database/database.h"
#include "app/core/organizer/undo_service.h"

#include <QDialog>
#include <QString>
#include <QThreadPool>

#include <cstdint>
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
// The time of a "2025-01-31T14:05:09.123456" timestamp as "14:05:09"; other texts unchanged.
QString time_text(const QString& timestamp);
// The innermost folder that holds `path` ("" for a file in a root folder or an empty path).
QString folder_name(const QString& path);
// "{size_mb:.2f} MB".
QString size_text(qint64 bytes);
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

    // Refills the operations table at once: the search results for a non-empty text, else the
    // undoable list.
    void load_history(const std::optional<QString>& search_text = std::nullopt);
    // What a change of the search box does: the same as load_history, with the query run off the
    // GUI thread; the table changes when the answer arrives.
    void search_history(const QString& text);
    void undo_operation(qint64 operation_id);
    void load_statistics();
    void load_sessions();
    void export_data();

    // True while a search answer is still to come.
    bool search_pending() const { return search_running_ || queued_search_.has_value(); }

    QLineEdit* search_box() const { return search_box_; }
    QTableWidget* history_table() const { return history_table_; }
    QTableWidget* stats_table() const { return stats_table_; }
    QTableWidget* sessions_table() const { return sessions_table_; }
    QLabel* info_label() const { return info_label_; }
    QTabWidget* tabs() const { return tabs_; }

Q_SIGNALS:
    // After every undo that succeeds; `message` is "Restored successfully".
    void file_restored(const QString& filename, const QString& message);
    // The moment an undo has put a file back at `path`, before any box is shown: a watch on
    // that folder must leave it there.
    void file_put_back(const QString& path);

private:
    struct SearchRequest {
        QString text;
        std::uint64_t generation = 0;
    };

    QWidget* create_operations_tab();
    QWidget* create_statistics_tab();
    QWidget* create_sessions_tab();
    void fill_history_table(const QList<OperationRow>& rows);
    void start_search(SearchRequest request);
    void on_search_answered(std::uint64_t generation, const QList<OperationRow>& rows);
    QList<OperationRow> query_rows(const QString& text) const;

    Database& database_;
    DialogService& dialogs_;
    UndoService undo_service_;

    QTabWidget* tabs_ = nullptr;
    QLineEdit* search_box_ = nullptr;
    QTableWidget* history_table_ = nullptr;
    QTableWidget* stats_table_ = nullptr;
    QTableWidget* sessions_table_ = nullptr;
    QLabel* info_label_ = nullptr;

    // Every load takes the next generation; a search answer is shown only if its generation is
    // still the newest, so a late answer never replaces what a later load put in the table.
    std::uint64_t generation_ = 0;
    bool search_running_ = false;
    std::optional<SearchRequest> queued_search_;
    bool undo_running_ = false;
    QThreadPool search_pool_;
};

} // namespace ordivane::ui
