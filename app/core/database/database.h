// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// The application's persistent record: operations, the duplicate registry, daily statistics,
// run sessions and configuration snapshots, in one SQLite file.
//
// Every operation opens its own connection, runs in one transaction and closes it again, so
// any thread may call any operation at any time; no connection is shared between operations.
// Recording operations and queries never throw: they log and answer a neutral value (-1,
// false, 0, an empty list). Construction and the three maintenance operations
// (vacuum_database, export_data, clear_old_data) log and throw.

#include "app/core/common/clock.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <nlohmann/json.hpp>

#include <memory>
#include <mutex>
#include <optional>

namespace SQLite {
class Database;
}

namespace ordivane {

// One row of file_operations: an organize attempt, a repeat moved aside or an undo record.
struct OperationRow {
    qint64 id = 0;
    QString timestamp;
    QString filename;
    QString original_path;
    QString destination_path; // "" for a failed attempt
    QString category;         // "" for a failed attempt
    QString operation_type;   // "organize", "duplicate" or "undo"
    qint64 file_size = 0;
    std::optional<QString> file_hash;
    bool success = false;
    std::optional<QString> error_message;
    bool can_undo = true;

    friend bool operator==(const OperationRow&, const OperationRow&) = default;
};

// One row of statistics: the counters of one local day and category.
struct StatisticsRow {
    qint64 id = 0;
    QString date;
    QString category;
    qint64 files_processed = 0;
    qint64 total_size = 0;
    qint64 duplicates_found = 0;
    qint64 errors_count = 0;

    friend bool operator==(const StatisticsRow&, const StatisticsRow&) = default;
};

// The statistics of one category summed over all dates.
struct CategorySummaryRow {
    QString category;
    qint64 total_files = 0;
    qint64 total_size = 0;
    qint64 total_duplicates = 0;

    friend bool operator==(const CategorySummaryRow&, const CategorySummaryRow&) = default;
};

// One row of sessions: a run from Start to Stop.
struct SessionRow {
    qint64 id = 0;
    QString start_time;
    std::optional<QString> end_time; // absent while the session is open
    QString mode;                    // "continuous" or "batch"
    QString watch_folder;
    qint64 files_processed = 0;
    QString status; // "active" or "completed"

    friend bool operator==(const SessionRow&, const SessionRow&) = default;
};

// The rows as JSON objects keyed by column name in table order, nulls as null and flags as
// the integers 1 and 0 (the layout of the export document).
nlohmann::ordered_json to_json(const OperationRow& row);
nlohmann::ordered_json to_json(const StatisticsRow& row);
nlohmann::ordered_json to_json(const CategorySummaryRow& row);
nlohmann::ordered_json to_json(const SessionRow& row);
template <typename Row> nlohmann::ordered_json to_json(const QList<Row>& rows) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const Row& row : rows)
        list.push_back(to_json(row));
    return list;
}

// get_app_data_dir() joined with "file_organizer.db"; creates the folder (with parents) on
// every call. Throws std::runtime_error when the folder cannot be created.
QString get_default_db_path();

// The single-line JSON form of configuration snapshots: members in the record's order,
// ", " between members, ": " after keys, non-ASCII characters as \u escapes.
std::string single_line_json(const nlohmann::ordered_json& value);

// What the registry holds about an earlier file with the same bytes.
struct RegisteredFile {
    QString original_path;    // where it was first seen
    QString destination_path; // where its last successful move put it; empty when unknown
};

class Database {
public:
    // Without a path the default one is used; a given path gets its parent folders created.
    // Creates the schema when absent. Throws when the folder cannot be created or the file
    // cannot be opened, created or read as a database (a corrupt file is left untouched).
    // `clock` supplies "now" for timestamps and local dates; it must outlive the store.
    explicit Database(const std::optional<QString>& db_path = std::nullopt,
                      const Clock& clock = SystemClock::instance());
    ~Database(); // calls close(), ignoring any failure
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens an existing store for queries only: no folder, file, table or row is created or
    // written, and every recording operation fails (logged, neutral answer). Throws when the
    // file does not exist or cannot be read as a database.
    static std::unique_ptr<Database> open_read_only(const QString& db_path,
                                                    const Clock& clock = SystemClock::instance());

    QString db_path() const { return file_path_.isEmpty() ? db_path_ : file_path_; }

    // Creates (if absent) the tables and the four indexes. Throws on failure.
    void initialize_database();

    // --- recording ---

    // New row id, or -1 on failure.
    qint64 log_operation(const QString& filename, const QString& original_path, const QString& destination_path,
                         const QString& category, const QString& operation_type, qint64 file_size = 0,
                         const std::optional<QString>& file_hash = std::nullopt, bool success = true,
                         const std::optional<QString>& error_message = std::nullopt);

    // Notes the checked copy the move of `operation_id` made before it went (the backup files
    // themselves are never deleted by the store).
    void record_backup(qint64 operation_id, const QString& backup_path);
    // The backups of those operations that have one, by operation id; empty on failure.
    QHash<qint64, QString> get_backup_paths(const QList<qint64>& operation_ids) const;

    // True when the digest was already registered; false when new or on failure.
    bool add_duplicate_hash(const QString& file_hash, const QString& file_path, qint64 file_size);

    // The registry's entry for a digest, without counting a sighting; absent when the digest is
    // new or on failure.
    std::optional<RegisteredFile> find_duplicate_hash(const QString& file_hash) const;

    // Adds to today's counters of `category` (insert or add on the (date, category) row).
    void update_statistics(const QString& category, qint64 files_count = 0, qint64 total_size = 0,
                           qint64 duplicates = 0, qint64 errors = 0);

    // New session id, or -1 on failure.
    qint64 start_session(const QString& mode, const QString& watch_folder);
    void end_session(qint64 session_id, qint64 files_processed);

    // `config_dict` must be a JSON object; it is stored in its single-line form.
    void save_config(const nlohmann::ordered_json& config_dict, const std::optional<QString>& description = std::nullopt);

    // Size of the database file in bytes; 0 when it does not exist or on failure.
    qint64 get_database_size() const;

    // Lets go of the idle connection that keeps the WAL index alive and logs the clean-up line.
    // Operations still work afterwards, each on its own connection as always.
    void close();

    // --- queries (empty list on failure) ---

    // All operation rows, newest timestamp first.
    QList<OperationRow> get_operation_history(int limit = 100, int offset = 0) const;
    // Rows still undoable and successful, newest first.
    QList<OperationRow> get_undoable_operations(int limit = 50) const;
    // Rows whose filename contains the term, newest first. The term goes to SQLite's LIKE as a
    // bound parameter: ASCII letters match in either case, "%" and "_" act as wildcards.
    QList<OperationRow> search_operations(const QString& search_term, int limit = 100) const;
    // Rows dated on or after the UTC date `days` days ago, newest date first, then category.
    QList<StatisticsRow> get_statistics(int days = 30) const;
    // Per category over all dates, highest total_files first.
    QList<CategorySummaryRow> get_category_summary() const;
    // Session rows, newest start_time first.
    QList<SessionRow> get_recent_sessions(int limit = 10) const;

    // --- undo mark ---

    void mark_operation_undone(qint64 operation_id);

    // --- maintenance (log, then throw on failure) ---

    void vacuum_database();
    // Writes the export document (operations, statistics, sessions, export_time) to
    // `output_file`, replacing it atomically.
    void export_data(const QString& output_file);
    // Deletes the operation rows dated before the UTC date `days` days ago.
    void clear_old_data(int days = 90);

private:
    struct ReadOnly {};
    Database(ReadOnly, const QString& db_path, const Clock& clock);

    // What every connection opens: the file's path, or for a read-only store its read-only URI.
    QString db_path_;
    QString file_path_; // the plain path of a read-only store
    const Clock& clock_;
    // An idle connection that runs no statement and is never used by an operation. It only keeps
    // SQLite's shared WAL index alive between operations; without it each operation's connection
    // would find itself the first one and rebuild the index by reading the whole WAL.
    std::unique_ptr<SQLite::Database> wal_index_keeper_;
    std::mutex keeper_mutex_;
};

} // namespace ordivane
