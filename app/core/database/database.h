// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// The application's persistent record: operations, the duplicate registry, daily statistics,
// run sessions and configuration snapshots, in one SQLite file.
//
// Any thread may call any operation at any time: each thread works on a connection of its own,
// kept open with its prepared statements, and every operation runs in one transaction.
// Recording operations and queries never throw: they log and answer a neutral value (-1,
// false, 0, an empty list). Construction and the three maintenance operations
// (vacuum_database, export_data, clear_old_data) log and throw.

#include "app/core/common/clock.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>

namespace SQLite {
class Database;
}

namespace ordivane {

class StoreConnections;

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

// Where the recorded history begins: the oldest operation's timestamp and the oldest
// statistics date, each empty when there is none.
struct FirstActivity {
    QString first_operation;
    QString first_statistics_date;

    friend bool operator==(const FirstActivity&, const FirstActivity&) = default;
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

// One row of duplicate_hashes, with the destinations of the recorded moves that filed this
// content and were not undone (newest first).
struct RegistryEntry {
    QString file_hash;
    QString original_path;
    qint64 file_size = 0;
    QStringList organized_paths;
};

// A move recorded before the file moves and completed after it (the table move_intents). An
// intent still open when no process works on it is a move cut short: recover_interrupted_moves
// (organizer module) finishes or rolls it back by what the disk shows.
struct MoveIntent {
    qint64 id = 0;
    // "organize", "duplicate", "copy" (the source stays), "rename" (in its folder), "trash"
    // (destination empty until the trash names the file's place there) or "undo"
    QString kind;
    QString filename;    // the name the operation row records
    QString source;      // where the file is before the move
    QString destination; // where it goes
    QString category;
    qint64 file_size = 0;
    std::optional<QString> file_hash;
    qint64 undo_of = 0;    // kind "undo": the operation it reverses
    qint64 owner_pid = 0;  // the process making the move
    qint64 session_id = 0; // the run the move belongs to; 0 for none (an undo, a move outside a run)
    QString started;       // local timestamp
    // The hidden names the move works under, recorded before any of them exists: the only files
    // a recovery may remove or rename are the ones named here. Empty when not used.
    QString claim;            // the source's claim name (cross-device)
    QString temporary;        // the copy beside the destination (cross-device)
    QString backup_temporary; // the backup copy before it has its name
    QString backup;           // the name the backup copy is given (set before the rename into it)
};

// What a move left at its destination, read from the bytes moved: recorded with the operation so
// that an undo can tell whether the file there is still that file, and with an undo so that a
// watcher in any process leaves the restored file alone until it changes.
struct FiledFile {
    qint64 size = 0;
    std::optional<QString> digest; // SHA-256 in hex, when known
    bool has_identity = false;     // device and file number known
    std::uint64_t device = 0;
    std::uint64_t file_number = 0;
    std::int64_t modified_ns = 0;

    friend bool operator==(const FiledFile&, const FiledFile&) = default;
};

// What the store did at start-up when it found its file damaged.
struct StoreReplacement {
    QString damaged_file; // the damaged file, renamed, untouched otherwise
    QString fresh_file;   // the new, empty database (the store's path)
    QString reason;       // what SQLite said about the damaged file
};

// The SHA-256 digest of no bytes at all. Every empty file has it, so it says nothing about
// whether two files are the same: it is never registered, and an old registration is ignored.
inline const QString EMPTY_CONTENT_HASH =
    QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");

// The store could not be built: its folder cannot be created or its file cannot be opened,
// created or read. what() names the file (or folder) and the reason.
class StoreOpenError : public std::runtime_error {
public:
    StoreOpenError(const QString& path, const std::string& message) : std::runtime_error(message), path_(path) {}
    const QString& path() const noexcept { return path_; }

private:
    QString path_;
};

// get_app_data_dir() joined with "file_organizer.db"; creates the folder (with parents) on
// every call. Throws StoreOpenError when the folder cannot be created.
QString get_default_db_path();

// The single-line JSON form of configuration snapshots: members in the record's order,
// ", " between members, ": " after keys, non-ASCII characters as \u escapes. Written by hand:
// nlohmann's one-line dump puts no blank after "," and ":".
std::string single_line_json(const nlohmann::ordered_json& value);

class Database {
public:
    // What construction does with a file that fails its check: Refuse throws StoreOpenError,
    // SetAside keeps it renamed beside a fresh database. SetAsideLater (the window's choice)
    // opens a file that was not closed cleanly without checking it, so nothing waits for the
    // check: the caller runs find_damage() off its own thread and, when it names damage,
    // set_aside_damaged() once nothing records.
    enum class OnDamage { refuse, set_aside, set_aside_later };

    // Opens the file at `db_path`, and only that (the window and the command line pass
    // get_default_db_path()); its parent folders are created.
    // Creates the schema when absent (new tables and indexes are added to an older file), checks
    // the file (PRAGMA quick_check) and folds a leftover write-ahead log into it. A damaged file
    // is refused, or with SetAside renamed beside itself with the date
    // ("file_organizer.db.damaged-20250131-140509", its -wal and -shm likewise), left untouched
    // otherwise, and a fresh database is created in its place (see replacement()). Throws
    // StoreOpenError when the folder cannot be created or the file cannot be opened or created.
    // `clock` supplies "now" for timestamps and local dates; it must outlive the store.
    explicit Database(const QString& db_path, const Clock& clock = SystemClock::instance(),
                      OnDamage on_damage = OnDamage::refuse);
    ~Database(); // calls close(), ignoring any failure
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens an existing store for queries only: no folder, file, table or row is created or
    // written, and every recording operation fails (logged, neutral answer). Throws when the
    // file does not exist, and StoreOpenError with a sentence naming the file ("The database
    // file ... cannot be read: ...") when it cannot be read as a database.
    static std::unique_ptr<Database> open_read_only(const QString& db_path,
                                                    const Clock& clock = SystemClock::instance());

    QString db_path() const { return file_path_.isEmpty() ? db_path_ : file_path_; }

    // Set when construction (or set_aside_damaged) found the file damaged and started a fresh one.
    const std::optional<StoreReplacement>& replacement() const { return replacement_; }

    // With SetAsideLater after an unclean end: the full check is still to be run. Until it has
    // found the file sound, a close leaves no word of a clean close, so the next start checks.
    bool check_pending() const { return check_pending_.load(); }
    // The full check (PRAGMA quick_check), from any thread, on a connection of its own: empty
    // when the file is sound (the check is then no longer pending), else what SQLite found
    // wrong. A check that cannot run at all answers empty and stays pending.
    QString find_damage();
    // Sets the damaged file aside as construction with SetAside does (renamed, untouched, its
    // log and index with it; the error logged) and starts a fresh, empty database in its place
    // (see replacement()). Call it only while no run or undo records. Throws StoreOpenError
    // when the file cannot be renamed or the fresh one created.
    void set_aside_damaged(const QString& reason);

    // Empty when the store can record: a real write is committed and read back. Otherwise a
    // sentence naming the file and the reason, for the user ("The database file ... cannot be
    // written: attempt to write a readonly database").
    QString check_writable() const;
    // Empty when every page of the store reads back sound (PRAGMA quick_check). Otherwise a
    // sentence naming the file and the reason ("The database file ... is damaged: ...", "... cannot
    // be read: ..."). Nothing is logged: the caller tells the user.
    QString check_readable() const;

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

    // Adds to today's counters of `category` (insert or add on the (date, category) row).
    void update_statistics(const QString& category, qint64 files_count = 0, qint64 total_size = 0,
                           qint64 duplicates = 0, qint64 errors = 0);

    // New session id, or -1 on failure.
    qint64 start_session(const QString& mode, const QString& watch_folder);
    void end_session(qint64 session_id, qint64 files_processed);

    // `config_dict` must be a JSON object; it is stored in its single-line form.
    void save_config(const nlohmann::ordered_json& config_dict,
                     const std::optional<QString>& description = std::nullopt);

    // Size of the data on disk in bytes: the database file plus its write-ahead log (rows not yet
    // folded into the file); 0 when the database file does not exist or on failure.
    qint64 get_database_size() const;

    // Lets go of the threads' connections, folds the write-ahead log into the database file (a
    // copy of the file alone then holds the whole history) and logs the clean-up line. No handle
    // on the files stays open once operations in progress end. Operations still work afterwards,
    // on connections opened again.
    void close();

    // --- the move journal ---

    // Records the intent before the file moves. New intent id, or -1 when it cannot be recorded
    // (the move must then not be made).
    qint64 begin_move(const MoveIntent& intent);
    // The destination changed (the probed name was taken before the rename). False on failure.
    bool retarget_move(qint64 intent_id, const QString& destination);
    // Records the name the move's backup copy is about to be given. False on failure.
    bool note_move_backup(qint64 intent_id, const QString& backup_path);
    // The move happened: in one transaction, the operation row, the statistics bump and the
    // registry change of its kind, and the intent is closed. Kind "organize" registers the
    // digest (never the empty content's); "duplicate" counts one more sighting; "undo" writes the
    // undo record and takes the undone operation's digest out of the registry. `filed` is what
    // actually arrived (its size and digest go into the row instead of the intent's, its identity
    // beside it; for an undo it is the restore the watchers consult). A backup the intent names
    // that exists is recorded with the operation. The operation row's id, or -1 when nothing could
    // be written (the intent then stays open).
    qint64 complete_move(qint64 intent_id, const std::optional<FiledFile>& filed = std::nullopt);
    // The move did not happen: the intent is closed and, for an undo, the operation is undoable
    // again. False on failure.
    bool abandon_move(qint64 intent_id);
    // Open intents, oldest first.
    QList<MoveIntent> get_open_moves() const;
    // Claims an undo: in one transaction marks the operation undone, only if it is still a
    // successful undoable one, and records the intent of moving it back. The intent id; 0 when
    // the operation is not (or no longer) undoable; -1 when the store cannot write.
    qint64 begin_undo(qint64 operation_id, const MoveIntent& intent);

    // The newest operation row's id (0 for none, -1 on failure).
    qint64 newest_operation_id() const;
    // Whether another process has the move of `source` open, or a move from `source` was
    // recorded after the operation `after_id`: the file is gone because another run took it.
    bool source_taken_by_other(const QString& source, qint64 after_id) const;

    // What the operation's move left at its destination; absent for older rows or on failure.
    std::optional<FiledFile> get_filed_file(qint64 operation_id) const;
    // The last restore an undo made to `path`: the file as it was put back; absent when none.
    std::optional<FiledFile> get_restored_file(const QString& path) const;

    // The newest successful, not undone copy made from `path` or rename to `path`: what a rule
    // did to the file that lies there; absent when none or on failure.
    std::optional<OperationRow> last_kept_in_place(const QString& path) const;

    // --- runs ---

    // The run's successful operations, newest first (undone ones too: the caller tells them apart).
    QList<OperationRow> get_session_operations(qint64 session_id) const;
    // The session of the newest operation that belongs to a run; absent when none or on failure.
    std::optional<qint64> last_run_session() const;
    // The file at the destination of `operation_id` went to the trash first, as `trashed_operation_id`.
    bool link_replaced(qint64 operation_id, qint64 trashed_operation_id);
    std::optional<qint64> get_replaced(qint64 operation_id) const;

    // --- registry lookup ---

    // The registry row of this digest, with the recorded moves that filed the content; absent
    // when not registered or on failure. Registers nothing.
    std::optional<RegistryEntry> find_duplicate_hash(const QString& file_hash) const;
    // Whether the registry may hold content of this many bytes: an entry has the size, or an
    // entry's size is unknown. A file of a size it cannot hold repeats nothing registered. True
    // on failure, so a failing lookup never passes a repeat off as new.
    bool has_registered_size(qint64 file_size) const;

    // --- queries (empty list on failure) ---

    // All operation rows, newest timestamp first.
    QList<OperationRow> get_operation_history(int limit = 100, int offset = 0) const;
    // Rows still undoable and successful, newest first; `offset` rows are passed over.
    QList<OperationRow> get_undoable_operations(int limit = 50, int offset = 0) const;
    // Rows whose filename contains the term, newest first. The term goes to SQLite's LIKE as a
    // bound parameter: ASCII letters match in either case, "%" and "_" act as wildcards.
    QList<OperationRow> search_operations(const QString& search_term, int limit = 100, int offset = 0) const;
    // Rows dated on or after the UTC date `days` days ago, newest date first, then category.
    QList<StatisticsRow> get_statistics(int days = 30) const;
    // Per category over all dates, highest total_files first.
    QList<CategorySummaryRow> get_category_summary() const;
    // Where the history begins; both fields empty on failure.
    FirstActivity get_first_activity() const;
    // Session rows, newest start_time first.
    QList<SessionRow> get_recent_sessions(int limit = 10) const;
    // The operation with this id, found through the primary key; absent when there is none or
    // on failure.
    std::optional<OperationRow> get_operation(qint64 operation_id) const;
    // Whether fewer than `count` operations are newer than this one (it would be in
    // get_operation_history(count)); walks at most `count` entries of the timestamp index.
    bool is_among_newest(const OperationRow& operation, int count) const;

    // --- maintenance (log, then throw on failure) ---

    void vacuum_database();
    // Writes the export document (operations, statistics, sessions, export_time) to
    // `output_file`, replacing it atomically.
    void export_data(const QString& output_file);
    // Deletes the operation rows dated before the UTC date `days` days ago.
    void clear_old_data(int days = 90);

private:
    void replace_if_damaged();
    void set_aside(const std::string& damage);

    struct ReadOnly {};
    Database(ReadOnly, const QString& db_path, const Clock& clock);

    // What every connection opens: the file's path, or for a read-only store its read-only URI.
    QString db_path_;
    QString file_path_; // the plain path of a read-only store
    std::unique_ptr<StoreConnections> connections_;
    const Clock& clock_;
    std::optional<StoreReplacement> replacement_;
    std::atomic<bool> check_pending_{false};
};

} // namespace ordivane
