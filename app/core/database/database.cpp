// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/core/database/database.h"

#include "app/core/common/app_paths.h"
#include "app/core/common/logger.h"
#include "app/core/common/timestamps.h"
#include "app/core/database/store_connections.h"
#include "app/core/platform/file_metadata.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QUrl>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include <stdexcept>
#include <utility>

namespace ordivane {

namespace {

// Keeps the operation history, duplicate registry, daily statistics, runs and unfinished moves in
// one SQLite file. Most methods run a single short transaction through with_connection, and many
// turn a failure into a logged fallback value. A move takes two calls: begin_move or begin_undo
// stores an intent, then complete_move swaps it for an operation row or abandon_move drops it. The
// writable constructor takes a lock file, checks for damage as its mode asks, creates the schema
// and folds the log. close() folds the log again and can leave a marker that lets the next opening
// skip the full check.
constexpr int BUSY_TIMEOUT_MS = 5000;
// How long a store waits for another process that is creating or checking the same file.
constexpr int OPENING_WAIT_MS = 60000;

// Creation order matters only for the indexes, which need their tables.
constexpr const char* SCHEMA[] = {
    R"(CREATE TABLE IF NOT EXISTS file_operations (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        timestamp TEXT NOT NULL,
        filename TEXT NOT NULL,
        original_path TEXT NOT NULL,
        destination_path TEXT NOT NULL,
        category TEXT NOT NULL,
        operation_type TEXT NOT NULL,
        file_size INTEGER,
        file_hash TEXT,
        success INTEGER NOT NULL,
        error_message TEXT,
        can_undo INTEGER DEFAULT 1
    ))",
    R"(CREATE TABLE IF NOT EXISTS duplicate_hashes (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        file_hash TEXT UNIQUE NOT NULL,
        original_path TEXT NOT NULL,
        file_size INTEGER,
        first_seen TEXT NOT NULL,
        last_seen TEXT NOT NULL,
        duplicate_count INTEGER DEFAULT 0
    ))",
    R"(CREATE TABLE IF NOT EXISTS statistics (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        date TEXT NOT NULL,
        category TEXT NOT NULL,
        files_processed INTEGER DEFAULT 0,
        total_size INTEGER DEFAULT 0,
        duplicates_found INTEGER DEFAULT 0,
        errors_count INTEGER DEFAULT 0,
        UNIQUE(date, category)
    ))",
    R"(CREATE TABLE IF NOT EXISTS config_history (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        timestamp TEXT NOT NULL,
        config_json TEXT NOT NULL,
        description TEXT
    ))",
    R"(CREATE TABLE IF NOT EXISTS sessions (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        start_time TEXT NOT NULL,
        end_time TEXT,
        mode TEXT NOT NULL,
        watch_folder TEXT NOT NULL,
        files_processed INTEGER DEFAULT 0,
        status TEXT DEFAULT 'active'
    ))",
    // Added later beside file_operations rather than as a column of it, so a store written
    // before backups existed opens unchanged; a row of its own per move that has a backup.
    R"(CREATE TABLE IF NOT EXISTS file_backups (
        operation_id INTEGER PRIMARY KEY,
        backup_path TEXT NOT NULL,
        timestamp TEXT NOT NULL
    ))",
    "CREATE INDEX IF NOT EXISTS idx_operations_timestamp ON file_operations(timestamp)",
    "CREATE INDEX IF NOT EXISTS idx_operations_filename ON file_operations(filename)",
    "CREATE INDEX IF NOT EXISTS idx_duplicate_hash ON duplicate_hashes(file_hash)",
    "CREATE INDEX IF NOT EXISTS idx_statistics_date ON statistics(date)",
    // Added later; an older file gains them when it is opened.
    R"(CREATE TABLE IF NOT EXISTS move_intents (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        kind TEXT NOT NULL,
        filename TEXT NOT NULL,
        source TEXT NOT NULL,
        destination TEXT NOT NULL,
        category TEXT NOT NULL,
        file_size INTEGER,
        file_hash TEXT,
        undo_of INTEGER,
        owner_pid INTEGER,
        started TEXT NOT NULL
    ))",
    "CREATE TABLE IF NOT EXISTS store_probe (id INTEGER PRIMARY KEY, checked TEXT NOT NULL)",
    // The hidden files of an open move by their role ("claim", "temporary", "backup_temporary",
    // "backup"); a table of their own so that older files gain it unchanged.
    R"(CREATE TABLE IF NOT EXISTS move_intent_files (
        intent_id INTEGER NOT NULL,
        role TEXT NOT NULL,
        path TEXT NOT NULL,
        PRIMARY KEY (intent_id, role)
    ))",
    // The run each move belongs to, beside its intent and then beside its operation, so that a
    // whole run can be undone; tables of their own so that older files gain them unchanged.
    R"(CREATE TABLE IF NOT EXISTS move_intent_sessions (
        intent_id INTEGER PRIMARY KEY,
        session_id INTEGER NOT NULL
    ))",
    R"(CREATE TABLE IF NOT EXISTS operation_sessions (
        operation_id INTEGER PRIMARY KEY,
        session_id INTEGER NOT NULL
    ))",
    // A move that took a name whose file went to the trash first: undoing the move restores both.
    R"(CREATE TABLE IF NOT EXISTS replaced_files (
        operation_id INTEGER PRIMARY KEY,
        trashed_operation_id INTEGER NOT NULL
    ))",
    // What each recorded move left at its destination (see FiledFile).
    R"(CREATE TABLE IF NOT EXISTS filed_files (
        operation_id INTEGER PRIMARY KEY,
        device INTEGER,
        file_number INTEGER,
        size INTEGER NOT NULL,
        modified_ns INTEGER,
        has_identity INTEGER NOT NULL
    ))",
    // The last restore to each path, for every process's watcher.
    R"(CREATE TABLE IF NOT EXISTS restored_files (
        path TEXT PRIMARY KEY,
        device INTEGER,
        file_number INTEGER,
        size INTEGER NOT NULL,
        modified_ns INTEGER,
        has_identity INTEGER NOT NULL,
        operation_id INTEGER,
        timestamp TEXT NOT NULL
    ))",
    // The undoable list walks only the undoable rows, newest first, however few of them there are.
    "CREATE INDEX IF NOT EXISTS idx_operations_undoable ON file_operations(timestamp) "
    "WHERE can_undo = 1 AND success = 1",
    // Which recorded moves filed a given content: the duplicate check asks it for every repeat.
    "CREATE INDEX IF NOT EXISTS idx_operations_filed_hash ON file_operations(file_hash) "
    "WHERE operation_type = 'organize' AND success = 1 AND can_undo = 1",
    // Whether any registered content has a given size: asked before a file is fingerprinted.
    "CREATE INDEX IF NOT EXISTS idx_duplicate_size ON duplicate_hashes(file_size)",
};

// read_operation looks these columns up by name, and SQLiteCpp throws for a name the result does
// not have, so a column added there must be added here too.
constexpr const char* OPERATION_COLUMNS = "id, timestamp, filename, original_path, destination_path, category, "
                                          "operation_type, file_size, file_hash, success, error_message, can_undo";
constexpr const char* STATISTICS_COLUMNS =
    "id, date, category, files_processed, total_size, duplicates_found, errors_count";
constexpr const char* SESSION_COLUMNS = "id, start_time, end_time, mode, watch_folder, files_processed, status";

// The result owns its bytes, and SQLiteCpp copies a bound std::string, so temporaries made by this
// function can be passed straight to bind().
std::string utf8(const QString& text) {
    return text.toStdString();
}

// A NULL column arrives here as an empty string. Use optional_text where the two must stay apart.
// The text is copied because SQLite's buffer is valid only until the statement steps or resets.
QString text_of(const SQLite::Column& column) {
    return QString::fromUtf8(column.getText());
}

// Keeps NULL apart from empty text: NULL gives no value, while a stored empty string gives an
// empty QString.
std::optional<QString> optional_text(const SQLite::Column& column) {
    if (column.isNull())
        return std::nullopt;
    return text_of(column);
}

// The counterpart of optional_text: a missing value is stored as NULL, and an empty string is
// stored as empty text.
void bind_optional(SQLite::Statement& statement, int index, const std::optional<QString>& value) {
    if (value)
        statement.bind(index, utf8(*value));
    else
        statement.bind(index); // null
}

// mkpath also succeeds when the directory is already there, so this can run at each opening. The
// exception carries the directory, not the database file, as the path that failed.
void create_parent_dirs(const QString& file_path) {
    const QString parent = QFileInfo(file_path).absolutePath();
    if (!QDir().mkpath(parent))
        throw StoreOpenError(parent, "Cannot create directory: " + utf8(parent));
}

// Gives the caller a connection of its own, outside the per-thread ones, which closes when the
// pointer goes. It serves the statements that must not run inside with_connection's transaction,
// such as VACUUM and the journal mode change.
std::unique_ptr<SQLite::Database> open_connection(const QString& path) {
    return open_store_connection(path);
}

// Chooses how the transaction begins, not what the connection may do: `read` starts a deferred
// transaction, `write` takes the write lock at once.
enum class Access { read, write };

// One transaction per call on the calling thread's connection: commit when `work` succeeds,
// otherwise roll back, log the failure with its trace and pass it on. Opening failures reach the
// caller directly. Writers take the write lock up front (BEGIN IMMEDIATE) so a read-then-write
// never has to upgrade a stale snapshot, which SQLite would refuse without waiting.
template <typename Work> auto with_connection(StoreConnections& connections, Access access, Work&& work) {
    // This local pointer keeps the connection alive to the end of the catch block, even after
    // discard() has been called on it.
    const std::shared_ptr<StoreConnection> connection = connections.acquire();
    StoreConnection& c = *connection;
    try {
        c.configure();
        // The plain BEGIN is deferred: the snapshot is taken by the first read, and further
        // queries made by `work` see that same state of the file.
        c.prepare(access == Access::write ? "BEGIN IMMEDIATE" : "BEGIN").exec();
        // A void result cannot be held in a variable, so the two cases need separate branches. In
        // the other one the result is kept back until COMMIT has succeeded; if the commit throws,
        // the caller never sees a result that was not stored.
        if constexpr (std::is_void_v<decltype(work(c))>) {
            work(c);
            // `work` often stops at the first row of a query, which leaves that statement active.
            // Resetting before COMMIT ends such reads; otherwise they would hold their snapshot
            // open past the transaction.
            c.reset_statements();
            c.prepare("COMMIT").exec();
            // Resets the COMMIT statement as well, so that nothing prepared on this connection is
            // left mid-run for the next call.
            c.reset_statements();
        } else {
            auto result = work(c);
            c.reset_statements();
            c.prepare("COMMIT").exec();
            c.reset_statements();
            return result;
        }
    } catch (const std::exception& error) {
        // Statements are ended before the rollback for the same reason as before a commit. The
        // autocommit test that follows matters because SQLite rolls back by itself after some
        // errors, such as a full disk, and a second ROLLBACK would then fail.
        c.reset_statements();
        // Autocommit is off exactly while the transaction is still open.
        if (sqlite3_get_autocommit(c.db().getHandle()) == 0)
            sqlite3_exec(c.db().getHandle(), "ROLLBACK", nullptr, nullptr, nullptr);
        // The failure may be the file's (damaged, replaced, read-only): the next call opens anew.
        connections.discard(connection);
        // Callers that catch the exception write their own line as well, so one failure usually
        // appears twice in the log: here with its trace, and there with the name of the task that
        // failed.
        log_error_with_trace(fmt::format("Database error: {}", error.what()), error);
        throw;
    }
}

// Expects a statement that stands on a row and selects OPERATION_COLUMNS. Columns are found by
// name, so their order in the query does not matter.
OperationRow read_operation(const SQLite::Statement& row) {
    OperationRow op;
    op.id = row.getColumn("id").getInt64();
    op.timestamp = text_of(row.getColumn("timestamp"));
    op.filename = text_of(row.getColumn("filename"));
    op.original_path = text_of(row.getColumn("original_path"));
    op.destination_path = text_of(row.getColumn("destination_path"));
    op.category = text_of(row.getColumn("category"));
    op.operation_type = text_of(row.getColumn("operation_type"));
    // A NULL size reads as 0, so an unknown size and an empty file look the same in the row.
    op.file_size = row.getColumn("file_size").getInt64();
    op.file_hash = optional_text(row.getColumn("file_hash"));
    op.success = row.getColumn("success").getInt64() != 0;
    op.error_message = optional_text(row.getColumn("error_message"));
    op.can_undo = row.getColumn("can_undo").getInt64() != 0;
    return op;
}

StatisticsRow read_statistics(const SQLite::Statement& row) {
    StatisticsRow stats;
    stats.id = row.getColumn("id").getInt64();
    stats.date = text_of(row.getColumn("date"));
    stats.category = text_of(row.getColumn("category"));
    stats.files_processed = row.getColumn("files_processed").getInt64();
    stats.total_size = row.getColumn("total_size").getInt64();
    stats.duplicates_found = row.getColumn("duplicates_found").getInt64();
    stats.errors_count = row.getColumn("errors_count").getInt64();
    return stats;
}

// end_time has no value until end_session has filled it in; until then the status is the schema's
// default, 'active'.
SessionRow read_session(const SQLite::Statement& row) {
    SessionRow session;
    session.id = row.getColumn("id").getInt64();
    session.start_time = text_of(row.getColumn("start_time"));
    session.end_time = optional_text(row.getColumn("end_time"));
    session.mode = text_of(row.getColumn("mode"));
    session.watch_folder = text_of(row.getColumn("watch_folder"));
    session.files_processed = row.getColumn("files_processed").getInt64();
    session.status = text_of(row.getColumn("status"));
    return session;
}

// A missing text becomes JSON null rather than an empty string, which keeps the table's
// distinction in the exported data.
nlohmann::ordered_json json_text(const std::optional<QString>& text) {
    if (!text)
        return nullptr;
    return utf8(*text);
}

// Runs a query and maps every row; failures are logged with `failure_line` and answer an
// empty list.
template <typename Row, typename Bind, typename Read>
QList<Row> query_rows(StoreConnections& connections, const char* failure_line, const std::string& sql, Bind&& bind,
                      Read&& read) {
    // with_connection throws again after rolling back, and this is where that ends. Callers get an
    // empty list both when nothing matched and when the query failed; the log is what tells the
    // two apart.
    try {
        return with_connection(connections, Access::read, [&](StoreConnection& c) {
            SQLite::Statement& statement = c.prepare(sql);
            bind(statement);
            QList<Row> rows;
            // executeStep returns false after the last row and throws on an error. Rows gathered
            // before an error are dropped with the local list, so a caller never gets part of a
            // result.
            while (statement.executeStep())
                rows.append(read(statement));
            return rows;
        });
    } catch (const std::exception& error) {
        app_logger().error(fmt::runtime(failure_line), error.what());
        return {};
    }
}

// Writes JSON on one line with a space after each comma and colon, a form that dump() does not
// offer: it is either compact or spread over lines. An object {"a":[1,2]} comes out as {"a": [1,
// 2]}. Containers recurse and append to the same string; scalars go to dump().
void write_json_value(const nlohmann::ordered_json& value, std::string& out) {
    if (value.is_object()) {
        out += '{';
        bool first = true;
        for (const auto& [key, member] : value.items()) {
            if (!first)
                out += ", ";
            first = false;
            out += nlohmann::ordered_json(key).dump(-1, ' ', true, nlohmann::ordered_json::error_handler_t::replace);
            out += ": ";
            write_json_value(member, out);
        }
        out += '}';
    } else if (value.is_array()) {
        out += '[';
        bool first = true;
        for (const auto& element : value) {
            if (!first)
                out += ", ";
            first = false;
            write_json_value(element, out);
        }
        out += ']';
    } else {
        out += value.dump(-1, ' ', true, nlohmann::ordered_json::error_handler_t::replace);
    }
}

// Neither the run nor the hidden files are here: they sit in move_intent_sessions and
// move_intent_files and need queries of their own.
constexpr const char* INTENT_COLUMNS =
    "id, kind, filename, source, destination, category, file_size, file_hash, undo_of, owner_pid, started";

// Fills only what the move_intents row holds. The claim, temporary and backup paths keep their
// defaults until read_intent_files is called, and session_id is not read back.
MoveIntent read_intent(const SQLite::Statement& row) {
    MoveIntent intent;
    intent.id = row.getColumn("id").getInt64();
    intent.kind = text_of(row.getColumn("kind"));
    intent.filename = text_of(row.getColumn("filename"));
    intent.source = text_of(row.getColumn("source"));
    intent.destination = text_of(row.getColumn("destination"));
    intent.category = text_of(row.getColumn("category"));
    intent.file_size = row.getColumn("file_size").getInt64();
    intent.file_hash = optional_text(row.getColumn("file_hash"));
    intent.undo_of = row.getColumn("undo_of").getInt64();
    intent.owner_pid = row.getColumn("owner_pid").getInt64();
    intent.started = text_of(row.getColumn("started"));
    return intent;
}

// Must run inside the caller's write transaction, so that the intent and its side rows appear
// together or not at all. The start time stored is `now`; intent.id and intent.started are not
// used. Returns the new intent's id.
qint64 insert_intent(StoreConnection& c, const MoveIntent& intent, const QString& now) {
    SQLite::Statement& insert = c.prepare("INSERT INTO move_intents (kind, filename, source, destination, category, "
                                          "file_size, file_hash, undo_of, owner_pid, started) "
                                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    insert.bind(1, utf8(intent.kind));
    insert.bind(2, utf8(intent.filename));
    insert.bind(3, utf8(intent.source));
    insert.bind(4, utf8(intent.destination));
    insert.bind(5, utf8(intent.category));
    insert.bind(6, static_cast<int64_t>(intent.file_size));
    bind_optional(insert, 7, intent.file_hash);
    insert.bind(8, static_cast<int64_t>(intent.undo_of));
    insert.bind(9, static_cast<int64_t>(intent.owner_pid));
    insert.bind(10, utf8(now));
    insert.exec();
    // The id is taken before the side tables are written, because each later insert on this
    // connection changes what getLastInsertRowid reports.
    const qint64 id = static_cast<qint64>(c.db().getLastInsertRowid());
    SQLite::Database& db = c.db();
    // Zero or a negative number means the move belongs to no run. That also covers the -1 which
    // start_session returns on failure.
    if (intent.session_id > 0) {
        SQLite::Statement session(db,
                                  "INSERT OR REPLACE INTO move_intent_sessions (intent_id, session_id) VALUES (?, ?)");
        session.bind(1, static_cast<int64_t>(id));
        session.bind(2, static_cast<int64_t>(intent.session_id));
        session.exec();
    }
    // The role names must stay the same as those read_intent_files compares with; a role it does
    // not know would be stored but not read back.
    const std::pair<const char*, const QString*> files[] = {{"claim", &intent.claim},
                                                            {"temporary", &intent.temporary},
                                                            {"backup_temporary", &intent.backup_temporary},
                                                            {"backup", &intent.backup}};
    for (const auto& [role, path] : files) {
        // A path that is not set gets no row, so reading the intent back leaves that member as it
        // was.
        if (path->isEmpty())
            continue;
        SQLite::Statement file(db, "INSERT INTO move_intent_files (intent_id, role, path) VALUES (?, ?, ?)");
        file.bind(1, static_cast<int64_t>(id));
        file.bind(2, role);
        file.bind(3, utf8(*path));
        file.exec();
    }
    return id;
}

// Adds the hidden paths to an intent whose id is already set. A role without a row leaves its
// member untouched, and an unknown role is passed over.
void read_intent_files(SQLite::Database& db, MoveIntent& intent) {
    SQLite::Statement files(db, "SELECT role, path FROM move_intent_files WHERE intent_id = ?");
    files.bind(1, static_cast<int64_t>(intent.id));
    while (files.executeStep()) {
        const std::string role = files.getColumn(0).getString();
        const QString path = text_of(files.getColumn(1));
        if (role == "claim")
            intent.claim = path;
        else if (role == "temporary")
            intent.temporary = path;
        else if (role == "backup_temporary")
            intent.backup_temporary = path;
        else if (role == "backup")
            intent.backup = path;
    }
}

// The tables declare no foreign keys, so deleting the intent would not take its side rows along;
// each table is cleared by hand. The caller's transaction makes the three deletions one step. An
// id that is not open deletes nothing and raises no error.
void close_intent(SQLite::Database& db, qint64 intent_id) {
    SQLite::Statement session(db, "DELETE FROM move_intent_sessions WHERE intent_id = ?");
    session.bind(1, static_cast<int64_t>(intent_id));
    session.exec();
    SQLite::Statement files(db, "DELETE FROM move_intent_files WHERE intent_id = ?");
    files.bind(1, static_cast<int64_t>(intent_id));
    files.exec();
    SQLite::Statement intent(db, "DELETE FROM move_intents WHERE id = ?");
    intent.bind(1, static_cast<int64_t>(intent_id));
    intent.exec();
}

// Fills five placeholders in a row, starting at `first`. With first = 2 it takes 2 to 6, so the
// caller goes on at 7.
void bind_filed(SQLite::Statement& statement, int first, const FiledFile& filed) {
    // SQLite integers are signed 64-bit, so the device and file numbers are stored with the same
    // bits in signed form: the highest unsigned value is stored as -1. read_filed casts back and
    // gets the original number.
    statement.bind(first, static_cast<int64_t>(filed.device));
    statement.bind(first + 1, static_cast<int64_t>(filed.file_number));
    statement.bind(first + 2, static_cast<int64_t>(filed.size));
    statement.bind(first + 3, static_cast<int64_t>(filed.modified_ns));
    statement.bind(first + 4, filed.has_identity ? 1 : 0);
}

// Reads by position, so the query must select device, file_number, size, modified_ns and
// has_identity in that order. The digest is not part of these tables and keeps its default.
FiledFile read_filed(const SQLite::Statement& row) {
    FiledFile filed;
    filed.device = static_cast<std::uint64_t>(row.getColumn(0).getInt64());
    filed.file_number = static_cast<std::uint64_t>(row.getColumn(1).getInt64());
    filed.size = row.getColumn(2).getInt64();
    filed.modified_ns = row.getColumn(3).getInt64();
    filed.has_identity = row.getColumn(4).getInt64() != 0;
    return filed;
}

// Adds to the day's row for the category, or creates it, inside the caller's transaction. The
// upsert depends on the table's UNIQUE(date, category): a row with 3 files that gets a files_count
// of 1 ends at 4.
void add_to_statistics(StoreConnection& c, const QString& today, const QString& category, qint64 files_count,
                       qint64 total_size, qint64 duplicates, qint64 errors) {
    SQLite::Statement& upsert = c.prepare("INSERT INTO statistics (date, category, files_processed, total_size, "
                                          "duplicates_found, errors_count) VALUES (?, ?, ?, ?, ?, ?) "
                                          "ON CONFLICT(date, category) DO UPDATE SET "
                                          "files_processed = files_processed + excluded.files_processed, "
                                          "total_size = total_size + excluded.total_size, "
                                          "duplicates_found = duplicates_found + excluded.duplicates_found, "
                                          "errors_count = errors_count + excluded.errors_count");
    upsert.bind(1, utf8(today));
    upsert.bind(2, utf8(category));
    upsert.bind(3, static_cast<int64_t>(files_count));
    upsert.bind(4, static_cast<int64_t>(total_size));
    upsert.bind(5, static_cast<int64_t>(duplicates));
    upsert.bind(6, static_cast<int64_t>(errors));
    upsert.exec();
}

// Must run inside the caller's transaction. can_undo is left out of the column list, so each new
// row starts with the schema's default of 1; begin_undo is what clears it.
qint64 insert_operation(StoreConnection& c, const QString& now, const QString& filename, const QString& original_path,
                        const QString& destination_path, const QString& category, const QString& operation_type,
                        qint64 file_size, const std::optional<QString>& file_hash, bool success,
                        const std::optional<QString>& error_message) {
    SQLite::Statement& insert = c.prepare("INSERT INTO file_operations (timestamp, filename, original_path, "
                                          "destination_path, category, operation_type, file_size, file_hash, "
                                          "success, error_message) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    insert.bind(1, utf8(now));
    insert.bind(2, utf8(filename));
    insert.bind(3, utf8(original_path));
    insert.bind(4, utf8(destination_path));
    insert.bind(5, utf8(category));
    insert.bind(6, utf8(operation_type));
    insert.bind(7, static_cast<int64_t>(file_size));
    bind_optional(insert, 8, file_hash);
    insert.bind(9, success ? 1 : 0);
    bind_optional(insert, 10, error_message);
    insert.exec();
    return static_cast<qint64>(c.db().getLastInsertRowid());
}

// What PRAGMA quick_check finds wrong with the file, or nothing. A file that SQLite cannot read
// as a database at all counts as damaged; any other failure (no access, no file) is thrown.
std::optional<std::string> damage_of(const QString& path) {
    // Uses its own connection, so the check neither depends on nor disturbs the threads' open
    // ones. quick_check answers with one row "ok", or with a row for each problem, of which the
    // first is kept for the message.
    try {
        const std::unique_ptr<SQLite::Database> db = open_connection(path);
        SQLite::Statement check(*db, "PRAGMA quick_check");
        std::optional<std::string> first_problem;
        bool ok = false;
        while (check.executeStep()) {
            const std::string line = check.getColumn(0).getString();
            if (line == "ok")
                ok = true;
            else if (!first_problem)
                first_problem = line;
        }
        // A check that returns no row at all is treated as damage too, since nothing then vouches
        // for the file.
        if (ok && !first_problem)
            return std::nullopt;
        return first_problem.value_or(std::string("quick_check found problems"));
    } catch (const SQLite::Exception& error) {
        // SQLite puts detail in the higher bits of an extended result code; the low byte is the
        // basic one. The extended code 267, for example, gives 267 & 0xff = 11, which is
        // SQLITE_CORRUPT.
        const int code = error.getErrorCode() & 0xff;
        if (code == SQLITE_CORRUPT || code == SQLITE_NOTADB)
            return std::string(error.what());
        throw;
    }
}

// Copies every committed page from the write-ahead log into the database file and empties the
// log. The connection may checkpoint on close and does not keep the log file, so when it is the
// last one the log and its index are removed altogether.
// What a clean close leaves beside the file: its size and modification time as it was closed,
// with every commit folded in. A file that still matches them (and has no log) was not written
// since, so nothing can have been left half done in it and the full check is not needed.
QString clean_marker_of(const QString& path) {
    return path + QStringLiteral("-clean");
}

// Puts device, file number, size and modification time on one line, separated by spaces.
// closed_cleanly compares these bytes exactly, so a change of the format makes existing markers
// stop matching and costs one full check per file. There is no value when the file does not exist.
std::optional<QByteArray> file_state(const QString& path) {
    const platform::FileStamp stamp = platform::stamp_of(path);
    if (!stamp.exists)
        return std::nullopt;
    return QByteArray::number(static_cast<qulonglong>(stamp.device)) + ' ' +
           QByteArray::number(static_cast<qulonglong>(stamp.file_number)) + ' ' +
           QByteArray::number(static_cast<qlonglong>(stamp.size)) + ' ' +
           QByteArray::number(static_cast<qlonglong>(stamp.modified_ns)) + '\n';
}

// A false answer is the cautious one: a missing file, a log with content, an absent marker or a
// marker that differs each lead to the full check where the opening mode asks for one.
bool closed_cleanly(const QString& path) {
    const std::optional<QByteArray> state = file_state(path);
    if (!state)
        return false;
    // A log that is not empty may hold commits that are not in the main file yet, and the marker
    // says nothing about those. A zero-length log is accepted, because a truncating checkpoint can
    // leave one behind.
    const QFileInfo log(path + QStringLiteral("-wal"));
    if (log.exists() && log.size() > 0)
        return false;
    QFile marker(clean_marker_of(path));
    return marker.open(QIODevice::ReadOnly) && marker.readAll() == *state;
}

// Call it after the log has been folded in, because folding changes the very size and time
// recorded here. QSaveFile puts the new marker in place only on commit, so an interrupted write
// cannot leave half a marker. A failure is just logged: its cost is a full check at the next
// opening.
void leave_clean_marker(const QString& path) {
    const std::optional<QByteArray> state = file_state(path);
    QSaveFile marker(clean_marker_of(path));
    if (!state || !marker.open(QIODevice::WriteOnly) || marker.write(*state) != state->size() || !marker.commit())
        app_logger().warn("Could not note the clean close of {}", utf8(path));
}

// Opens without the create flag, so a missing database raises an exception instead of being
// created empty. The timeout lets the checkpoint wait for other connections that still use the
// log.
void fold_wal(const QString& path) {
    SQLite::Database db(utf8(path), SQLite::OPEN_READWRITE, BUSY_TIMEOUT_MS);
    db.exec("PRAGMA wal_checkpoint(TRUNCATE)");
}

} // namespace

// Flags are written as 1 and 0, as the table stores them, and missing texts as null. The ordered
// JSON type keeps the keys in the order listed here.
nlohmann::ordered_json to_json(const OperationRow& row) {
    return {
        {"id", row.id},
        {"timestamp", utf8(row.timestamp)},
        {"filename", utf8(row.filename)},
        {"original_path", utf8(row.original_path)},
        {"destination_path", utf8(row.destination_path)},
        {"category", utf8(row.category)},
        {"operation_type", utf8(row.operation_type)},
        {"file_size", row.file_size},
        {"file_hash", json_text(row.file_hash)},
        {"success", row.success ? 1 : 0},
        {"error_message", json_text(row.error_message)},
        {"can_undo", row.can_undo ? 1 : 0},
    };
}

nlohmann::ordered_json to_json(const StatisticsRow& row) {
    return {
        {"id", row.id},
        {"date", utf8(row.date)},
        {"category", utf8(row.category)},
        {"files_processed", row.files_processed},
        {"total_size", row.total_size},
        {"duplicates_found", row.duplicates_found},
        {"errors_count", row.errors_count},
    };
}

nlohmann::ordered_json to_json(const CategorySummaryRow& row) {
    return {
        {"category", utf8(row.category)},
        {"total_files", row.total_files},
        {"total_size", row.total_size},
        {"total_duplicates", row.total_duplicates},
    };
}

// A run that has not ended yet has null as its end_time.
nlohmann::ordered_json to_json(const SessionRow& row) {
    return {
        {"id", row.id},
        {"start_time", utf8(row.start_time)},
        {"end_time", json_text(row.end_time)},
        {"mode", utf8(row.mode)},
        {"watch_folder", utf8(row.watch_folder)},
        {"files_processed", row.files_processed},
        {"status", utf8(row.status)},
    };
}

// Creates the data directory if needed, so the returned path can be opened straight away. A
// directory that cannot be made is reported as a StoreOpenError naming it.
QString get_default_db_path() {
    const QString dir = get_app_data_dir();
    if (!QDir().mkpath(dir))
        throw StoreOpenError(dir, "Cannot create directory: " + utf8(dir));
    return QDir(dir).filePath(QStringLiteral("file_organizer.db"));
}

std::string single_line_json(const nlohmann::ordered_json& value) {
    std::string out;
    write_json_value(value, out);
    return out;
}

// `on_damage` decides when a file that was not closed cleanly is checked. set_aside checks before
// the schema is touched and replaces a damaged file. set_aside_later opens first and leaves the
// check to find_damage. refuse checks after the schema step and throws, leaving the file in its
// place. After a clean close none of these checks runs at opening.
Database::Database(const QString& db_path, const Clock& clock, OnDamage on_damage)
    : db_path_(db_path), connections_(std::make_unique<StoreConnections>(db_path_, true)), clock_(clock) {
    // The directory has to exist before the lock file, which lies beside the database, can be
    // created.
    create_parent_dirs(db_path_);
    // Creating, checking and setting up the file is done by one process at a time: a second
    // store opened at the same instant would otherwise find a half-made schema, lose the race
    // for the journal mode change ("database is locked") or set aside a file being created.
    QLockFile opening(db_path_ + QStringLiteral(".opening"));
    // Zero turns off expiry by age. A full check of a large file can hold the lock for a long
    // time, and another process must not take that for an abandoned lock.
    opening.setStaleLockTime(0);
    if (!opening.tryLock(OPENING_WAIT_MS))
        app_logger().warn("Another process is still opening {}; opening it anyway", utf8(db_path_));
    // The full check reads the whole file, which takes long on a large history: it runs only
    // when the last process to write the file did not close it cleanly.
    const bool closed_clean = closed_cleanly(db_path_);
    // Runs before the schema is created, so that after a damaged file has been moved away, the
    // schema step below creates the fresh one.
    if (on_damage == OnDamage::set_aside && !closed_clean)
        replace_if_damaged();
    // Turns whatever the schema step throws into a StoreOpenError with the database path, so
    // callers can tell an opening failure from others by its type.
    const auto open_schema = [this] {
        try {
            initialize_database();
        } catch (const std::exception& error) {
            throw StoreOpenError(
                db_path_, fmt::format("The database file {} could not be opened: {}", utf8(db_path_), error.what()));
        }
    };
    if (on_damage == OnDamage::set_aside_later && !closed_clean) {
        // A new or empty file has nothing to check.
        const bool had_content = QFileInfo(db_path_).size() > 0;
        // The size had to be read before this call, because creating the schema fills even a new
        // file.
        try {
            initialize_database();
        } catch (const std::exception&) {
            // A file that cannot even be opened as a database is set aside at once.
            replace_if_damaged();
            // If the check found no damage, the file is still in place and this second attempt
            // normally fails as the first did, this time as a StoreOpenError with the reason.
            open_schema();
        }
        // Set only when there was old content and it was not replaced just now. While it is set,
        // close() leaves no clean marker, so a store that ends before the check has run gets a
        // full check at the next opening.
        check_pending_ = had_content && !replacement_;
    } else {
        open_schema();
    }
    // Nothing is renamed in this mode. Damage ends the construction with an exception, and a check
    // that cannot run at all passes its own exception on.
    if (on_damage == OnDamage::refuse && !closed_clean) {
        if (const std::optional<std::string> damage = damage_of(db_path_)) {
            app_logger().error("Database file {} is damaged: {}", utf8(db_path_), *damage);
            throw StoreOpenError(db_path_, fmt::format("The database file {} is damaged: {}", utf8(db_path_), *damage));
        }
    }
    // A failure here does not stop the opening: commits still in the log remain readable through
    // it. The lock file is still held and is released when the constructor ends.
    try {
        // Whatever an earlier run left in the log goes into the file now, while nobody reads it.
        fold_wal(db_path_);
    } catch (const std::exception& error) {
        app_logger().warn("Could not fold the write-ahead log into {}: {}", utf8(db_path_), error.what());
    }
}

// Opens an existing store without creating, checking or folding anything. The path becomes a file
// URI because the mode and immutable options can only be given that way, and full encoding keeps a
// "?" or "#" in a file name from being read as part of the URI. file_path_ keeps the plain path,
// and being non-empty it tells close() not to write.
Database::Database(ReadOnly, const QString& db_path, const Clock& clock)
    : db_path_(QUrl::fromLocalFile(QFileInfo(db_path).absoluteFilePath()).toString(QUrl::FullyEncoded) +
               // Without a write-ahead log no connection is open anywhere (each keeps the log), and a
               // read-only reader would create the log and its index beside the file; immutable reads
               // the file as it stands and creates nothing.
               (QFileInfo::exists(db_path + QStringLiteral("-wal")) ? QStringLiteral("?mode=ro")
                                                                    : QStringLiteral("?mode=ro&immutable=1"))),
      file_path_(db_path), connections_(std::make_unique<StoreConnections>(db_path_, false)), clock_(clock) {
    // A missing file is reported as a plain runtime_error, while one that is there but cannot be
    // read gives a StoreOpenError below.
    if (!QFileInfo(db_path).isFile())
        throw std::runtime_error("No database at " + utf8(db_path));
    // Reading the schema proves the file is a database before anyone relies on it.
    try {
        // The query also needs the file_operations table, so a valid SQLite file made for
        // something else is turned down here too.
        with_connection(*connections_, Access::read,
                        [](StoreConnection& c) { c.db().exec("SELECT count(*) FROM file_operations"); });
    } catch (const SQLite::Exception& error) {
        // Just two basic codes are worded as damage. A missing table, for instance, arrives as a
        // general SQL error and is described as "cannot be read".
        const int code = error.getErrorCode() & 0xff;
        throw StoreOpenError(
            db_path, fmt::format("The database file {} {}: {}", utf8(db_path),
                                 code == SQLITE_CORRUPT || code == SQLITE_NOTADB ? "is damaged" : "cannot be read",
                                 error.what()));
    } catch (const std::exception& error) {
        throw StoreOpenError(db_path,
                             fmt::format("The database file {} cannot be read: {}", utf8(db_path), error.what()));
    }
}

// Returns an empty string when the file passes, otherwise a sentence that can be shown. It runs
// the same quick_check as damage_of, but reports access problems as text instead of throwing them.
// The connection is opened through db_path_, which is a URI in a read-only store, while the
// message names the file through db_path().
QString Database::check_readable() const {
    const QString file = db_path();
    try {
        const std::unique_ptr<SQLite::Database> db = open_connection(db_path_);
        SQLite::Statement check(*db, "PRAGMA quick_check");
        QString problem;
        bool ok = false;
        while (check.executeStep()) {
            const QString line = QString::fromStdString(check.getColumn(0).getString());
            if (line == QLatin1String("ok")) {
                ok = true;
            } else if (problem.isEmpty()) {
                problem = line;
            }
        }
        // Both conditions are needed: an "ok" row must have come, and no problem row with it.
        if (ok && problem.isEmpty()) {
            return {};
        }
        return QStringLiteral("The database file %1 is damaged: %2")
            .arg(file, problem.isEmpty() ? QStringLiteral("quick_check found problems") : problem);
    } catch (const SQLite::Exception& error) {
        const int code = error.getErrorCode() & 0xff;
        const QString reason = QString::fromUtf8(error.what());
        return code == SQLITE_CORRUPT || code == SQLITE_NOTADB
                   ? QStringLiteral("The database file %1 is damaged: %2").arg(file, reason)
                   : QStringLiteral("The database file %1 cannot be read: %2").arg(file, reason);
    } catch (const std::exception& error) {
        return QStringLiteral("The database file %1 cannot be read: %2").arg(file, QString::fromUtf8(error.what()));
    }
}

// The ReadOnly tag picks the constructor that runs no schema, lock or checkpoint step. Its
// exceptions reach the caller unchanged.
std::unique_ptr<Database> Database::open_read_only(const QString& db_path, const Clock& clock) {
    return std::unique_ptr<Database>(new Database(ReadOnly{}, db_path, clock));
}

// Runs the full check that set_aside_later put off. An empty answer means either that the file is
// sound or that the check could not run; just the first case clears check_pending_, so after a
// failed check close() still leaves no clean marker. On damage the flag also stays set until
// set_aside_damaged has replaced the file.
QString Database::find_damage() {
    try {
        const std::optional<std::string> damage = damage_of(db_path_);
        if (!damage) {
            check_pending_ = false;
            return {};
        }
        return QString::fromStdString(*damage);
    } catch (const std::exception& error) {
        app_logger().warn("Could not check the database file {}: {}", utf8(db_path_), error.what());
        return {};
    }
}

// Follows a finding of find_damage. The order matters: connections are closed, the file is
// renamed, a fresh schema is created, and the pending flag is cleared last. If a step throws, the
// flag is still set and no later close can mark the file as clean.
void Database::set_aside_damaged(const QString& reason) {
    // The connections of the damaged file go first: none may write into it once it is set aside.
    connections_->close_all();
    set_aside(reason.toStdString());
    try {
        initialize_database();
    } catch (const std::exception& error) {
        throw StoreOpenError(db_path_,
                             fmt::format("The database file {} could not be opened: {}", utf8(db_path_), error.what()));
    }
    check_pending_ = false;
}

// A missing or empty file has nothing to lose and is left for the schema step. A file that cannot
// be checked for lack of access makes damage_of throw, so it is not renamed on a mere suspicion.
void Database::replace_if_damaged() {
    if (!QFileInfo::exists(db_path_) || QFileInfo(db_path_).size() == 0)
        return;
    const std::optional<std::string> damage = damage_of(db_path_);
    if (!damage)
        return;
    set_aside(*damage);
}

// Renames the damaged file instead of deleting it, so its content can still be recovered. Nothing
// is created here: the caller must run initialize_database afterwards to get a new file.
void Database::set_aside(const std::string& damage) {
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString damaged = db_path_ + QStringLiteral(".damaged-") + stamp;
    // Finds a free name when two files are set aside within the same second: if "x.damaged-S"
    // exists, it tries "x.damaged-S-1", then "x.damaged-S-2", and so on.
    for (int n = 1; QFileInfo::exists(damaged); ++n)
        damaged = db_path_ + QStringLiteral(".damaged-%1-%2").arg(stamp).arg(n);
    // The log and its index belong to the damaged file; a fresh file must not pick them up.
    if (!QFile::rename(db_path_, damaged))
        throw StoreOpenError(db_path_, fmt::format("The database file {} is damaged ({}) and cannot be renamed",
                                                   utf8(db_path_), damage));
    // Comes after the main file's rename, so a failure there leaves the three files together. The
    // companions take the new name with the same endings, which is how SQLite finds the log of the
    // damaged copy. One that cannot be renamed is deleted rather than left for the fresh database.
    for (const char* companion : {"-wal", "-shm"}) {
        const QString from = db_path_ + QLatin1String(companion);
        if (QFileInfo::exists(from) && !QFile::rename(from, damaged + QLatin1String(companion)))
            QFile::remove(from);
    }
    app_logger().error("Database file {} is damaged ({}); kept it as {} and started a fresh database", utf8(db_path_),
                       damage, utf8(damaged));
    // Remembers what was moved where and why. The constructor also reads it, to see that a file
    // replaced during opening needs no later check.
    replacement_ = StoreReplacement{damaged, db_path_, QString::fromStdString(damage)};
}

Database::~Database() {
    try {
        close();
    } catch (...) {
        // Destruction must not throw; close() has logged what it could.
    }
}

// Can run on a new file as well as on an existing one: the statements create only what is not
// there yet. They share one write transaction, so a failure halfway leaves no partial schema.
// Failures are logged and passed on, because a store without its tables is of no use.
void Database::initialize_database() {
    try {
        with_connection(*connections_, Access::write, [](StoreConnection& c) {
            for (const char* statement : SCHEMA)
                c.db().exec(statement);
        });
        // The journal mode cannot change inside a transaction; it is stored in the file, so
        // later connections inherit it.
        const std::unique_ptr<SQLite::Database> db = open_connection(db_path_);
        db->exec("PRAGMA journal_mode=WAL");
        app_logger().info("Database initialized successfully at: {}", utf8(db_path_));
    } catch (const std::exception& error) {
        log_error_with_trace(fmt::format("Failed to initialize database: {}", error.what()), error);
        throw;
    }
}

// Records an operation directly, without an intent. Unlike complete_move it touches neither the
// statistics nor the duplicate registry, so a caller that wants those must update them itself.
// Returns the row's id, or -1 if nothing was stored.
qint64 Database::log_operation(const QString& filename, const QString& original_path, const QString& destination_path,
                               const QString& category, const QString& operation_type, qint64 file_size,
                               const std::optional<QString>& file_hash, bool success,
                               const std::optional<QString>& error_message) {
    try {
        const QString now = iso_timestamp(clock_.now());
        const qint64 id = with_connection(*connections_, Access::write, [&](StoreConnection& c) {
            return insert_operation(c, now, filename, original_path, destination_path, category, operation_type,
                                    file_size, file_hash, success, error_message);
        });
        app_logger().debug("Logged operation ID: {}", id);
        return id;
    } catch (const std::exception& error) {
        log_error_with_trace(fmt::format("Failed to log operation: {}", error.what()), error);
        return -1;
    }
}

// An operation has at most one backup row: recording a second path for the same id replaces the
// first. A failure is logged and not reported to the caller.
void Database::record_backup(qint64 operation_id, const QString& backup_path) {
    try {
        const QString now = iso_timestamp(clock_.now());
        with_connection(*connections_, Access::write, [&](StoreConnection& c) {
            SQLite::Statement& insert = c.prepare(
                "INSERT OR REPLACE INTO file_backups (operation_id, backup_path, timestamp) VALUES (?, ?, ?)");
            insert.bind(1, static_cast<int64_t>(operation_id));
            insert.bind(2, utf8(backup_path));
            insert.bind(3, utf8(now));
            insert.exec();
        });
    } catch (const std::exception& error) {
        app_logger().error("Failed to record backup: {}", error.what());
    }
}

// Ids without a recorded backup are simply absent from the result. The hash lives outside the
// transaction, so if a lookup fails midway, the paths found before it are still returned.
QHash<qint64, QString> Database::get_backup_paths(const QList<qint64>& operation_ids) const {
    QHash<qint64, QString> paths;
    if (operation_ids.isEmpty()) {
        return paths;
    }
    try {
        with_connection(*connections_, Access::read, [&](StoreConnection& c) {
            // A store opened read-only may predate the table.
            SQLite::Statement& exists =
                c.prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'file_backups'");
            if (!exists.executeStep()) {
                return;
            }
            SQLite::Statement& lookup = c.prepare("SELECT backup_path FROM file_backups WHERE operation_id = ?");
            for (const qint64 id : operation_ids) {
                // The statement is reused for each id. SQLite refuses new bindings on a statement
                // that has been stepped, so it must be reset before the next id is bound.
                lookup.reset();
                lookup.bind(1, static_cast<int64_t>(id));
                if (lookup.executeStep()) {
                    paths.insert(id, text_of(lookup.getColumn(0)));
                }
            }
        });
    } catch (const std::exception& error) {
        app_logger().error("Failed to get backups: {}", error.what());
    }
    return paths;
}

// Answers true when the content was registered before, which makes this file a repeat. New
// content, empty content and a failed write answer false. On a repeat the first path and size are
// kept: the first sighting stores a count of 0 and the second raises it to 1.
bool Database::add_duplicate_hash(const QString& file_hash, const QString& file_path, qint64 file_size) {
    if (file_hash == EMPTY_CONTENT_HASH)
        return false; // every empty file has it: it makes nothing a repeat
    try {
        const std::string now = utf8(iso_timestamp(clock_.now()));
        const std::string hash = utf8(file_hash);
        return with_connection(*connections_, Access::write, [&](StoreConnection& c) {
            // The lookup and the write that follows share one write transaction. Another process
            // therefore cannot register the same hash in between and make the insert break the
            // UNIQUE rule.
            SQLite::Statement& lookup = c.prepare("SELECT id FROM duplicate_hashes WHERE file_hash = ?");
            lookup.bind(1, hash);
            if (lookup.executeStep()) {
                const int64_t id = lookup.getColumn("id").getInt64();
                SQLite::Statement& update = c.prepare("UPDATE duplicate_hashes SET last_seen = ?, "
                                                      "duplicate_count = duplicate_count + 1 WHERE id = ?");
                update.bind(1, now);
                update.bind(2, id);
                update.exec();
                app_logger().debug("Updated duplicate hash: {}", hash);
                return true;
            }
            // duplicate_count is left to its default of 0, so it counts the repeats and not the
            // first file.
            SQLite::Statement& insert = c.prepare("INSERT INTO duplicate_hashes (file_hash, original_path, file_size, "
                                                  "first_seen, last_seen) VALUES (?, ?, ?, ?, ?)");
            insert.bind(1, hash);
            insert.bind(2, utf8(file_path));
            insert.bind(3, static_cast<int64_t>(file_size));
            insert.bind(4, now);
            insert.bind(5, now);
            insert.exec();
            app_logger().debug("Added new hash: {}", hash);
            return false;
        });
    } catch (const std::exception& error) {
        app_logger().error("Failed to add duplicate hash: {}", error.what());
        return false;
    }
}

// Performs the same upsert as add_to_statistics, but in a transaction of its own, for counts that
// do not come from a completed move. The arguments are amounts to add, not new totals.
void Database::update_statistics(const QString& category, qint64 files_count, qint64 total_size, qint64 duplicates,
                                 qint64 errors) {
    try {
        const QString today = iso_date(clock_.now());
        with_connection(*connections_, Access::write, [&](StoreConnection& c) {
            SQLite::Statement& upsert =
                c.prepare("INSERT INTO statistics (date, category, files_processed, total_size, duplicates_found, "
                          "errors_count) VALUES (?, ?, ?, ?, ?, ?) "
                          "ON CONFLICT(date, category) DO UPDATE SET "
                          "files_processed = files_processed + excluded.files_processed, "
                          "total_size = total_size + excluded.total_size, "
                          "duplicates_found = duplicates_found + excluded.duplicates_found, "
                          "errors_count = errors_count + excluded.errors_count");
            upsert.bind(1, utf8(today));
            upsert.bind(2, utf8(category));
            upsert.bind(3, static_cast<int64_t>(files_count));
            upsert.bind(4, static_cast<int64_t>(total_size));
            upsert.bind(5, static_cast<int64_t>(duplicates));
            upsert.bind(6, static_cast<int64_t>(errors));
            upsert.exec();
        });
    } catch (const std::exception& error) {
        app_logger().error("Failed to update statistics: {}", error.what());
    }
}

// The new row has no end time and the default status 'active', which is how a run that was never
// ended can be recognised. Returns -1 on failure; passed on as a move's session_id, that value
// links the move to no run.
qint64 Database::start_session(const QString& mode, const QString& watch_folder) {
    try {
        const QString now = iso_timestamp(clock_.now());
        const qint64 id = with_connection(*connections_, Access::write, [&](StoreConnection& c) {
            SQLite::Statement& insert =
                c.prepare("INSERT INTO sessions (start_time, mode, watch_folder) VALUES (?, ?, ?)");
            insert.bind(1, utf8(now));
            insert.bind(2, utf8(mode));
            insert.bind(3, utf8(watch_folder));
            insert.exec();
            return static_cast<qint64>(c.db().getLastInsertRowid());
        });
        app_logger().info("Started session ID: {}", id);
        return id;
    } catch (const std::exception& error) {
        app_logger().error("Failed to start session: {}", error.what());
        return -1;
    }
}

// Overwrites the file count with the given total instead of adding to it. An id that matches no
// row, such as the -1 of a failed start, changes nothing.
void Database::end_session(qint64 session_id, qint64 files_processed) {
    try {
        const QString now = iso_timestamp(clock_.now());
        with_connection(*connections_, Access::write, [&](StoreConnection& c) {
            SQLite::Statement& update = c.prepare("UPDATE sessions SET end_time = ?, files_processed = ?, "
                                                  "status = 'completed' WHERE id = ?");
            update.bind(1, utf8(now));
            update.bind(2, static_cast<int64_t>(files_processed));
            update.bind(3, static_cast<int64_t>(session_id));
            update.exec();
        });
        app_logger().info("Ended session ID: {}", session_id);
    } catch (const std::exception& error) {
        app_logger().error("Failed to end session: {}", error.what());
    }
}

// Adds a snapshot and leaves earlier ones in place, so the table grows with each save. The JSON
// text is built before the transaction begins, which keeps the write lock short.
void Database::save_config(const nlohmann::ordered_json& config_dict, const std::optional<QString>& description) {
    try {
        const QString now = iso_timestamp(clock_.now());
        const std::string config_json = single_line_json(config_dict);
        with_connection(*connections_, Access::write, [&](StoreConnection& c) {
            SQLite::Statement& insert =
                c.prepare("INSERT INTO config_history (timestamp, config_json, description) VALUES (?, ?, ?)");
            insert.bind(1, utf8(now));
            insert.bind(2, config_json);
            bind_optional(insert, 3, description);
            insert.exec();
        });
        app_logger().info("Saved configuration snapshot");
    } catch (const std::exception& error) {
        app_logger().error("Failed to save config: {}", error.what());
    }
}

// Counts the log too, since recent commits can sit there until a checkpoint: a file of 4096 bytes
// with a log of 8192 is reported as 12288. A missing database counts as 0.
qint64 Database::get_database_size() const {
    try {
        const QFileInfo info(db_path());
        if (!info.exists())
            return 0;
        const QFileInfo log(db_path() + QStringLiteral("-wal"));
        return info.size() + (log.exists() ? log.size() : 0);
    } catch (const std::exception& error) {
        app_logger().error("Failed to get database size: {}", error.what());
        return 0;
    }
}

// May be called more than once; the destructor calls it again after an explicit close. The
// connections go first, because one that was still reading could keep the checkpoint from emptying
// the log. Failures are logged and not thrown.
void Database::close() {
    try {
        // A close with nothing done since the last one leaves the marker as that one left it:
        // whatever changed the file meanwhile was none of this store's doing.
        const bool used = connections_->close_all();
        try {
            // A read-only store has nothing of its own to fold and must not write.
            if (file_path_.isEmpty()) {
                // The fold has to come before the marker, which records the file's size and time
                // as this step leaves them.
                fold_wal(db_path_);
                // While the postponed check has not passed, no marker is written: it would vouch
                // for content that nobody has checked and make the next opening skip the check.
                if (used && !check_pending_.load())
                    leave_clean_marker(db_path_);
            }
        } catch (const std::exception& error) {
            app_logger().warn("Could not fold the write-ahead log into {}: {}", utf8(db_path_), error.what());
        }
        app_logger().info("Database cleanup completed");
    } catch (const std::exception& error) {
        log_error_with_trace(fmt::format("Error closing database: {}", error.what()), error);
    }
}

// Returns one page, newest first: limit 50 with offset 100 gives rows 101 to 150. Timestamps are
// compared as text, which matches their order in time because of the ISO form. SQLite takes a
// negative limit as no limit.
QList<OperationRow> Database::get_operation_history(int limit, int offset) const {
    return query_rows<OperationRow>(
        *connections_, "Failed to get operation history: {}",
        fmt::format("SELECT {} FROM file_operations ORDER BY timestamp DESC LIMIT ? OFFSET ?", OPERATION_COLUMNS),
        [&](SQLite::Statement& s) {
            s.bind(1, limit);
            s.bind(2, offset);
        },
        read_operation);
}

// The WHERE clause repeats the condition of idx_operations_undoable word for word. SQLite uses a
// partial index only if the query implies its condition, so replacing these literals with
// placeholders could lose the index.
QList<OperationRow> Database::get_undoable_operations(int limit, int offset) const {
    return query_rows<OperationRow>(
        *connections_, "Failed to get undoable operations: {}",
        fmt::format("SELECT {} FROM file_operations WHERE can_undo = 1 AND success = 1 "
                    "ORDER BY timestamp DESC LIMIT ? OFFSET ?",
                    OPERATION_COLUMNS),
        [&](SQLite::Statement& s) {
            s.bind(1, limit);
            s.bind(2, offset);
        },
        read_operation);
}

// Finds the term anywhere in the filename: "inv" becomes the pattern "%inv%". LIKE ignores case
// for ASCII letters. An empty term gives "%%", which matches each filename and so returns the
// plain history.
QList<OperationRow> Database::search_operations(const QString& search_term, int limit, int offset) const {
    return query_rows<OperationRow>(
        *connections_, "Failed to search operations: {}",
        fmt::format("SELECT {} FROM file_operations WHERE filename LIKE ? ORDER BY timestamp DESC LIMIT ? OFFSET ?",
                    OPERATION_COLUMNS),
        [&](SQLite::Statement& s) {
            std::string pattern(1, '%');
            pattern.append(utf8(search_term)).push_back('%');
            s.bind(1, pattern);
            s.bind(2, limit);
            s.bind(3, offset);
        },
        read_operation);
}

// The number of days is turned into a date modifier inside SQL: 7 becomes '-7 days'. The
// comparison includes the boundary date, so that call covers today and the seven dates before it.
QList<StatisticsRow> Database::get_statistics(int days) const {
    return query_rows<StatisticsRow>(
        *connections_, "Failed to get statistics: {}",
        fmt::format("SELECT {} FROM statistics WHERE date >= date('now', printf('-%d days', ?)) "
                    "ORDER BY date DESC, category ASC",
                    STATISTICS_COLUMNS),
        [&](SQLite::Statement& s) { s.bind(1, days); }, read_statistics);
}

// Adds up the days of each category, busiest category first. The reader finds the sums through the
// aliases in the query, so the two must be renamed together. An empty table gives no rows.
QList<CategorySummaryRow> Database::get_category_summary() const {
    return query_rows<CategorySummaryRow>(
        *connections_, "Failed to get category summary: {}",
        "SELECT category, SUM(files_processed) AS total_files, SUM(total_size) AS total_size, "
        "SUM(duplicates_found) AS total_duplicates FROM statistics GROUP BY category ORDER BY total_files DESC",
        [](SQLite::Statement&) {},
        [](const SQLite::Statement& row) {
            CategorySummaryRow summary;
            summary.category = text_of(row.getColumn("category"));
            summary.total_files = row.getColumn("total_files").getInt64();
            summary.total_size = row.getColumn("total_size").getInt64();
            summary.total_duplicates = row.getColumn("total_duplicates").getInt64();
            return summary;
        });
}

FirstActivity Database::get_first_activity() const {
    // Both minimums are read from the ends of their indexes.
    const QList<FirstActivity> rows = query_rows<FirstActivity>(
        *connections_, "Failed to get first activity: {}",
        "SELECT (SELECT MIN(timestamp) FROM file_operations) AS first_operation, "
        "(SELECT MIN(date) FROM statistics) AS first_date",
        [](SQLite::Statement&) {},
        [](const SQLite::Statement& row) {
            FirstActivity first;
            // Without any operation or statistics the query still returns one row, whose NULL
            // values become empty strings here.
            first.first_operation = text_of(row.getColumn("first_operation"));
            first.first_statistics_date = text_of(row.getColumn("first_date"));
            return first;
        });
    // value(0) gives a default-constructed FirstActivity when the list is empty, which happens if
    // the query failed.
    return rows.value(0);
}

// Includes runs that have not ended, since the status is not filtered. Order is by start time, the
// latest first.
QList<SessionRow> Database::get_recent_sessions(int limit) const {
    return query_rows<SessionRow>(
        *connections_, "Failed to get recent sessions: {}",
        fmt::format("SELECT {} FROM sessions ORDER BY start_time DESC LIMIT ?", SESSION_COLUMNS),
        [&](SQLite::Statement& s) { s.bind(1, limit); }, read_session);
}

// Rebuilds the file to give back space freed by deletions. Unlike most methods here it passes a
// failure on after logging it, so the caller must be ready for an exception.
void Database::vacuum_database() {
    try {
        // VACUUM cannot run inside a transaction, so it gets a bare connection.
        const std::unique_ptr<SQLite::Database> db = open_connection(db_path_);
        try {
            // This setting belongs to the connection, not to the file, so it ends with this
            // temporary connection.
            db->exec("PRAGMA synchronous=NORMAL");
            db->exec("VACUUM");
            // In WAL mode the compacted pages sit in the log; only a checkpoint shrinks the file.
            db->exec("PRAGMA wal_checkpoint(TRUNCATE)");
        } catch (const std::exception& error) {
            log_error_with_trace(fmt::format("Database error: {}", error.what()), error);
            throw;
        }
        app_logger().info("Database vacuumed successfully");
    } catch (const std::exception& error) {
        app_logger().error("Failed to vacuum database: {}", error.what());
        throw;
    }
}

// Writes a bounded extract: at most 10000 operations, 365 days of statistics and 100 runs. The
// three lists come from separate transactions, so a write in between may show in one and not in
// another. Failures to write the output file are logged and thrown again.
void Database::export_data(const QString& output_file) {
    try {
        nlohmann::ordered_json document = nlohmann::ordered_json::object();
        document["operations"] = to_json(get_operation_history(10000, 0));
        document["statistics"] = to_json(get_statistics(365));
        document["sessions"] = to_json(get_recent_sessions(100));
        document["export_time"] = utf8(iso_timestamp(clock_.now()));

        // Indented by two spaces. Non-ASCII characters are escaped and invalid UTF-8 is replaced,
        // so one odd file name cannot make the export throw.
        std::string text = document.dump(2, ' ', true, nlohmann::ordered_json::error_handler_t::replace);
        text += '\n';
        QSaveFile file(output_file);
        // Text mode writes the platform's line ending.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
            throw std::runtime_error(utf8(file.errorString()));
        // A short write counts as a failure and stops before commit(). QSaveFile works on a
        // temporary file until then, so an existing export at this path survives a failed one.
        if (file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size()) ||
            !file.commit())
            throw std::runtime_error(utf8(file.errorString()));
        app_logger().info("Exported data to {}", utf8(output_file));
    } catch (const std::exception& error) {
        app_logger().error("Failed to export data: {}", error.what());
        throw;
    }
}

// Removes operations older than the given number of days; statistics and the duplicate registry
// are not touched. Timestamps are compared as text with a bare date. One from the boundary day
// itself starts with that date and is longer, so it does not sort before it and is kept.
void Database::clear_old_data(int days) {
    try {
        const int deleted = with_connection(*connections_, Access::write, [&](StoreConnection& c) {
            SQLite::Statement& remove =
                c.prepare("DELETE FROM file_operations WHERE timestamp < date('now', printf('-%d days', ?))");
            remove.bind(1, days);
            const int removed = remove.exec();
            // Runs in the same transaction as the deletion, so no backup row outlives its
            // operation. It looks for operations that are gone, not just those removed by this
            // call, and so also clears rows orphaned earlier. Just the rows are deleted here, not
            // the backup files.
            c.db().exec("DELETE FROM file_backups WHERE operation_id NOT IN (SELECT id FROM file_operations)");
            return removed;
        });
        app_logger().info("Cleared {} old operations", deleted);
    } catch (const std::exception& error) {
        app_logger().error("Failed to clear old data: {}", error.what());
        throw;
    }
}

// Tests writing for real: it stores a value, commits, and reads it back. Returns an empty string
// on success, otherwise a sentence with the path and the reason.
QString Database::check_writable() const {
    try {
        // Each process probes its own row: two checking at once must not read each other's.
        const qint64 probe = QCoreApplication::applicationPid();
        const QString now = iso_timestamp(clock_.now()) + QLatin1Char(' ') + QString::number(probe);
        // Fresh connections, not the threads' open ones: a file that became read-only or locked
        // since they opened must show it, as it would to the next process.
        StoreConnections fresh(db_path_, false);
        with_connection(fresh, Access::write, [&](StoreConnection& c) {
            // Checked before the insert so that the reported reason is a plain one instead of
            // SQLite's own wording.
            if (sqlite3_db_readonly(c.db().getHandle(), "main") == 1)
                throw std::runtime_error("the file is read-only");
            // The upsert keeps one row per process id: checking again overwrites that row, so
            // repeated checks do not make the table grow.
            SQLite::Statement& write = c.prepare("INSERT INTO store_probe (id, checked) VALUES (?, ?) "
                                                 "ON CONFLICT(id) DO UPDATE SET checked = excluded.checked");
            write.bind(1, static_cast<int64_t>(probe));
            write.bind(2, utf8(now));
            write.exec();
        });
        // Read back on a new connection: the commit really reached the file.
        const bool stored = with_connection(fresh, Access::read, [&](StoreConnection& c) {
            SQLite::Statement& read = c.prepare("SELECT checked FROM store_probe WHERE id = ?");
            read.bind(1, static_cast<int64_t>(probe));
            // The full text is compared, time and process id together, so a row left by an earlier
            // check with another time does not pass for this one.
            return read.executeStep() && text_of(read.getColumn(0)) == now;
        });
        if (!stored)
            throw std::runtime_error("what was written could not be read back");
        return {};
    } catch (const std::exception& error) {
        const QString text =
            QStringLiteral("The database file %1 cannot be written: %2").arg(db_path_, QString::fromUtf8(error.what()));
        app_logger().error("{}", utf8(text));
        return text;
    }
}

// The intent is committed when this returns, so a process that stops during the move leaves a
// record that get_open_moves can find. Keep the id: complete_move and abandon_move need it. A
// result of -1 means that no record exists.
qint64 Database::begin_move(const MoveIntent& intent) {
    try {
        const QString now = iso_timestamp(clock_.now());
        return with_connection(*connections_, Access::write,
                               [&](StoreConnection& c) { return insert_intent(c, intent, now); });
    } catch (const std::exception& error) {
        app_logger().error("Failed to record the move of {}: {}", utf8(intent.source), error.what());
        return -1;
    }
}

// Changes where an open move is headed, so that complete_move records the new destination. True
// says the statement ran; an id that is no longer open changes nothing and also gives true.
bool Database::retarget_move(qint64 intent_id, const QString& destination) {
    try {
        with_connection(*connections_, Access::write, [&](StoreConnection& c) {
            SQLite::Statement& update = c.prepare("UPDATE move_intents SET destination = ? WHERE id = ?");
            update.bind(1, utf8(destination));
            update.bind(2, static_cast<int64_t>(intent_id));
            update.exec();
        });
        return true;
    } catch (const std::exception& error) {
        app_logger().error("Failed to record the move's new destination {}: {}", utf8(destination), error.what());
        return false;
    }
}

// Stores the backup's path under the role 'backup' of an open move; a second call replaces the
// first path through the (intent_id, role) key. complete_move later copies it to the operation, if
// the file exists by then.
bool Database::note_move_backup(qint64 intent_id, const QString& backup_path) {
    try {
        with_connection(*connections_, Access::write, [&](StoreConnection& c) {
            SQLite::Database& db = c.db();
            SQLite::Statement note(db, "INSERT INTO move_intent_files (intent_id, role, path) VALUES (?, 'backup', ?) "
                                       "ON CONFLICT(intent_id, role) DO UPDATE SET path = excluded.path");
            note.bind(1, static_cast<int64_t>(intent_id));
            note.bind(2, utf8(backup_path));
            note.exec();
        });
        return true;
    } catch (const std::exception& error) {
        app_logger().error("Failed to record the backup name {}: {}", utf8(backup_path), error.what());
        return false;
    }
}

// Turns an open intent into history. The operation row, statistics, registry, file identity,
// backup, run link and the intent's removal share one transaction: they are stored together, or
// the intent stays open and -1 is returned. `filed` describes the file as it now lies at its
// destination; without it, the size and hash noted in the intent are used and no identity is
// stored.
qint64 Database::complete_move(qint64 intent_id, const std::optional<FiledFile>& filed) {
    try {
        const QString now = iso_timestamp(clock_.now());
        const QString today = iso_date(clock_.now());
        const qint64 id = with_connection(*connections_, Access::write, [&](StoreConnection& c) {
            SQLite::Statement& find =
                c.prepare(fmt::format("SELECT {} FROM move_intents WHERE id = ?", INTENT_COLUMNS));
            find.bind(1, static_cast<int64_t>(intent_id));
            // An unknown or already completed id ends here, so completing the same move twice
            // cannot add a second operation row.
            if (!find.executeStep())
                throw std::runtime_error(fmt::format("no open move with id {}", intent_id));
            MoveIntent intent = read_intent(find);
            // The row has been copied into `intent`; the statement is ended because close_intent
            // deletes from the same table further down.
            find.reset();
            read_intent_files(c.db(), intent);
            // What was found at the destination takes precedence over the values noted when the
            // move began.
            if (filed) {
                intent.file_size = filed->size;
                intent.file_hash = filed->digest;
            }
            qint64 operation_id = -1;
            if (intent.kind == QLatin1String("undo")) {
                // The record of an undo runs the other way: from where the file was to where it is now.
                operation_id =
                    insert_operation(c, now, intent.filename, intent.source, intent.destination, QStringLiteral("Undo"),
                                     QStringLiteral("undo"), intent.file_size, std::nullopt, true, std::nullopt);
                // A file put back by an undo is no repeat of anything.
                SQLite::Statement& forget =
                    c.prepare("DELETE FROM duplicate_hashes WHERE file_hash = (SELECT file_hash FROM "
                              "file_operations WHERE id = ? AND operation_type = 'organize')");
                // undo_of names the operation being undone. If that was not an 'organize' move, or
                // had no hash, the subquery yields NULL, and comparing with NULL matches no row,
                // so the registry stays as it is.
                forget.bind(1, static_cast<int64_t>(intent.undo_of));
                forget.exec();
                // The table is keyed by path, so a later restore to the same place replaces the
                // earlier entry. get_restored_file reads it back.
                if (filed) {
                    SQLite::Statement restored(
                        c.db(), "INSERT OR REPLACE INTO restored_files (path, device, file_number, size, modified_ns, "
                                "has_identity, operation_id, timestamp) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
                    restored.bind(1, utf8(intent.destination));
                    bind_filed(restored, 2, *filed);
                    // bind_filed has used placeholders 2 to 6, which is why the numbering goes on
                    // at 7.
                    restored.bind(7, static_cast<int64_t>(operation_id));
                    restored.bind(8, utf8(now));
                    restored.exec();
                }
            } else {
                const bool repeat = intent.kind == QLatin1String("duplicate");
                operation_id =
                    insert_operation(c, now, intent.filename, intent.source, intent.destination, intent.category,
                                     intent.kind, intent.file_size, intent.file_hash, true, std::nullopt);
                // A duplicate of 500 bytes adds 1 file, 500 bytes and 1 duplicate to today's row
                // for its category; an organized file of that size adds the same with 0
                // duplicates. Undo records do not come this way, so undoing does not lower the
                // figures.
                add_to_statistics(c, today, intent.category, 1, intent.file_size, repeat ? 1 : 0, 0);
                // Only a move files content that a later file can repeat; a copy, a rename in place
                // and the trash leave the registry as it was.
                const bool files_content = repeat || intent.kind == QLatin1String("organize");
                // Empty content is kept out here just as in add_duplicate_hash: otherwise each
                // empty file would count as a repeat of the first.
                if (files_content && intent.file_hash && *intent.file_hash != EMPTY_CONTENT_HASH) {
                    if (repeat) {
                        SQLite::Statement& seen =
                            c.prepare("UPDATE duplicate_hashes SET last_seen = ?, "
                                      "duplicate_count = duplicate_count + 1 WHERE file_hash = ?");
                        // A repeat only updates an entry that is already there. If the hash is not
                        // registered, no row matches and none is created.
                        seen.bind(1, utf8(now));
                        seen.bind(2, utf8(*intent.file_hash));
                        seen.exec();
                    } else {
                        // An entry left by a move that never happened is replaced by this one.
                        SQLite::Statement& add =
                            c.prepare("INSERT INTO duplicate_hashes (file_hash, original_path, file_size, "
                                      "first_seen, last_seen) VALUES (?, ?, ?, ?, ?) "
                                      "ON CONFLICT(file_hash) DO UPDATE SET "
                                      "original_path = excluded.original_path, "
                                      "file_size = excluded.file_size, last_seen = excluded.last_seen");
                        // On a conflict first_seen and duplicate_count keep their old values,
                        // because the update clause leaves them out; the path, size and last_seen
                        // are taken from this move.
                        add.bind(1, utf8(*intent.file_hash));
                        add.bind(2, utf8(intent.source));
                        add.bind(3, static_cast<int64_t>(intent.file_size));
                        add.bind(4, utf8(now));
                        add.bind(5, utf8(now));
                        add.exec();
                    }
                }
                // Keeps the identity of the file as it was filed, under the new operation's id.
                // get_filed_file returns it, so that the file now at the destination can be
                // compared with the one that was put there.
                if (filed) {
                    SQLite::Statement identity(c.db(), "INSERT OR REPLACE INTO filed_files (operation_id, device, "
                                                       "file_number, size, modified_ns, has_identity) "
                                                       "VALUES (?, ?, ?, ?, ?, ?)");
                    identity.bind(1, static_cast<int64_t>(operation_id));
                    bind_filed(identity, 2, *filed);
                    identity.exec();
                }
                // The name may be noted before the backup itself is finished, so the path in the
                // intent does not prove that a backup was made. Only a file that exists is linked
                // to the operation.
                if (!intent.backup.isEmpty() && QFileInfo::exists(intent.backup)) {
                    SQLite::Statement backup(c.db(), "INSERT OR REPLACE INTO file_backups (operation_id, backup_path, "
                                                     "timestamp) VALUES (?, ?, ?)");
                    backup.bind(1, static_cast<int64_t>(operation_id));
                    backup.bind(2, utf8(intent.backup));
                    backup.bind(3, utf8(now));
                    backup.exec();
                }
            }
            // Copies the run from the intent to the operation within SQL. An intent without a run
            // selects no row, so nothing is inserted. This must come before close_intent, which
            // deletes the row being copied.
            SQLite::Statement session(c.db(), "INSERT OR REPLACE INTO operation_sessions (operation_id, session_id) "
                                              "SELECT ?, session_id FROM move_intent_sessions WHERE intent_id = ?");
            session.bind(1, static_cast<int64_t>(operation_id));
            session.bind(2, static_cast<int64_t>(intent_id));
            session.exec();
            close_intent(c.db(), intent_id);
            return operation_id;
        });
        app_logger().debug("Logged operation ID: {}", id);
        return id;
    } catch (const std::exception& error) {
        log_error_with_trace(fmt::format("Failed to log operation: {}", error.what()), error);
        return -1;
    }
}

// Ends an intent without adding anything to the history. It touches records only, so files on disk
// stay as the caller left them. For an undo it also gives the original operation its can_undo mark
// back, so the undo can be tried again.
bool Database::abandon_move(qint64 intent_id) {
    try {
        with_connection(*connections_, Access::write, [&](StoreConnection& c) {
            SQLite::Statement& restore = c.prepare("UPDATE file_operations SET can_undo = 1 WHERE id = "
                                                   "(SELECT undo_of FROM move_intents WHERE id = ? AND kind = 'undo')");
            // Has to run before close_intent, because the subquery needs the intent's row. For a
            // kind other than 'undo' it finds nothing, and no operation is changed.
            restore.bind(1, static_cast<int64_t>(intent_id));
            restore.exec();
            close_intent(c.db(), intent_id);
        });
        return true;
    } catch (const std::exception& error) {
        app_logger().error("Failed to close the move record {}: {}", intent_id, error.what());
        return false;
    }
}

// Gives 0 for an empty history and -1 if it cannot be read, so the two can be told apart. The
// result can serve as the after_id of source_taken_by_other, to look just at what was recorded
// since.
qint64 Database::newest_operation_id() const {
    try {
        return with_connection(*connections_, Access::read, [&](StoreConnection& c) {
            SQLite::Database& db = c.db();
            SQLite::Statement newest(db, "SELECT COALESCE(MAX(id), 0) FROM file_operations");
            newest.executeStep();
            return static_cast<qint64>(newest.getColumn(0).getInt64());
        });
    } catch (const std::exception& error) {
        app_logger().error("Failed to read the history: {}", error.what());
        return -1;
    }
}

// Looks in two places: moves that another process has open on this source, and successful
// operations recorded after `after_id` that took the file from there. Undo records do not count.
// The second query does not ask which process wrote the row. A failed query answers false, as if
// the source were free.
bool Database::source_taken_by_other(const QString& source, qint64 after_id) const {
    try {
        return with_connection(*connections_, Access::read, [&](StoreConnection& c) {
            SQLite::Database& db = c.db();
            SQLite::Statement open(db, "SELECT 1 FROM move_intents WHERE source = ? AND owner_pid <> ? LIMIT 1");
            open.bind(1, utf8(source));
            open.bind(2, static_cast<int64_t>(QCoreApplication::applicationPid()));
            // An open move settles the question, so the history is searched only when there is
            // none.
            if (open.executeStep())
                return true;
            // Through the filename index: the name is the source's last part.
            SQLite::Statement moved(db, "SELECT 1 FROM file_operations WHERE filename = ? AND original_path = ? "
                                        "AND success = 1 AND operation_type <> 'undo' AND id > ? LIMIT 1");
            moved.bind(1, utf8(QFileInfo(source).fileName()));
            moved.bind(2, utf8(source));
            moved.bind(3, static_cast<int64_t>(after_id));
            return moved.executeStep();
        });
    } catch (const std::exception& error) {
        app_logger().error("Failed to read the history: {}", error.what());
        return false;
    }
}

// No value can mean three things: the table does not exist, nothing was stored for this operation,
// or the query failed. The digest is not stored in the table and is therefore not filled in.
std::optional<FiledFile> Database::get_filed_file(qint64 operation_id) const {
    try {
        return with_connection(*connections_, Access::read, [&](StoreConnection& c) -> std::optional<FiledFile> {
            SQLite::Database& db = c.db();
            // A store opened read-only may predate the table.
            SQLite::Statement exists(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'filed_files'");
            if (!exists.executeStep())
                return std::nullopt;
            SQLite::Statement lookup(db, "SELECT device, file_number, size, modified_ns, has_identity FROM "
                                         "filed_files WHERE operation_id = ?");
            lookup.bind(1, static_cast<int64_t>(operation_id));
            if (!lookup.executeStep())
                return std::nullopt;
            return read_filed(lookup);
        });
    } catch (const std::exception& error) {
        app_logger().error("Failed to get the filed file of operation {}: {}", operation_id, error.what());
        return std::nullopt;
    }
}

// The path must be written exactly as complete_move stored it from the undo's destination, since
// it is compared as text. As in get_filed_file, a missing table, a missing row and a failure all
// give no value.
std::optional<FiledFile> Database::get_restored_file(const QString& path) const {
    try {
        return with_connection(*connections_, Access::read, [&](StoreConnection& c) -> std::optional<FiledFile> {
            SQLite::Database& db = c.db();
            SQLite::Statement exists(db,
                                     "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'restored_files'");
            if (!exists.executeStep())
                return std::nullopt;
            SQLite::Statement lookup(db, "SELECT device, file_number, size, modified_ns, has_identity FROM "
                                         "restored_files WHERE path = ?");
            lookup.bind(1, utf8(path));
            if (!lookup.executeStep())
                return std::nullopt;
            return read_filed(lookup);
        });
    } catch (const std::exception& error) {
        app_logger().error("Failed to look up the restore of {}: {}", utf8(path), error.what());
        return std::nullopt;
    }
}

// Lists the intents oldest first. Moves still under way in a running process are among them, so
// check owner_pid before treating one as abandoned. An empty list can also mean that the query
// failed.
QList<MoveIntent> Database::get_open_moves() const {
    try {
        return with_connection(*connections_, Access::read, [&](StoreConnection& c) {
            SQLite::Database& db = c.db();
            QList<MoveIntent> intents;
            SQLite::Statement open(db, fmt::format("SELECT {} FROM move_intents ORDER BY id", INTENT_COLUMNS));
            while (open.executeStep())
                intents.append(read_intent(open));
            // A store opened read-only may predate the table of hidden files.
            SQLite::Statement exists(db,
                                     "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'move_intent_files'");
            // Without that table the intents are still returned, with their hidden paths left at
            // the defaults.
            if (exists.executeStep()) {
                for (MoveIntent& intent : intents)
                    read_intent_files(db, intent);
            }
            return intents;
        });
    } catch (const std::exception& error) {
        app_logger().error("Failed to get open moves: {}", error.what());
        return {};
    }
}

// Claims the right to undo an operation and records the undo's intent in one transaction, so the
// mark is never cleared without an intent that abandon_move can use to restore it. Returns the
// intent's id, 0 if the operation cannot be undone, or -1 if the database failed.
qint64 Database::begin_undo(qint64 operation_id, const MoveIntent& intent) {
    try {
        const QString now = iso_timestamp(clock_.now());
        const qint64 id = with_connection(*connections_, Access::write, [&](StoreConnection& c) -> qint64 {
            // The mark is taken only once: a second undo of the same operation finds it taken.
            SQLite::Statement& mark = c.prepare("UPDATE file_operations SET can_undo = 0 WHERE id = ? AND can_undo = 1 "
                                                "AND success = 1 AND destination_path <> ''");
            mark.bind(1, static_cast<int64_t>(operation_id));
            // exec() gives the number of rows changed. Zero means the operation is unknown,
            // failed, has no destination or has already been claimed. Returning normally commits a
            // transaction that changed nothing.
            if (mark.exec() == 0)
                return 0;
            return insert_intent(c, intent, now);
        });
        if (id > 0)
            app_logger().info("Marked operation {} as undone", operation_id);
        return id;
    } catch (const std::exception& error) {
        app_logger().error("Failed to mark operation as undone: {}", error.what());
        return -1;
    }
}

// Combines the registry entry for a hash with the places where such content was filed. An entry
// with no organized_paths is possible: the hash is registered, but no successful move of it is
// still undoable.
std::optional<RegistryEntry> Database::find_duplicate_hash(const QString& file_hash) const {
    try {
        return with_connection(*connections_, Access::read, [&](StoreConnection& c) -> std::optional<RegistryEntry> {
            SQLite::Statement& lookup = c.prepare("SELECT file_hash, original_path, file_size FROM duplicate_hashes "
                                                  "WHERE file_hash = ?");
            lookup.bind(1, utf8(file_hash));
            if (!lookup.executeStep())
                return std::nullopt;
            RegistryEntry entry;
            entry.file_hash = text_of(lookup.getColumn("file_hash"));
            entry.original_path = text_of(lookup.getColumn("original_path"));
            entry.file_size = lookup.getColumn("file_size").getInt64();
            SQLite::Statement& moves = c.prepare("SELECT destination_path FROM file_operations WHERE file_hash = ? "
                                                 "AND operation_type = 'organize' AND success = 1 AND can_undo = 1 "
                                                 "ORDER BY id DESC LIMIT 8");
            // The literal conditions of this query match those of idx_operations_filed_hash, which
            // lets SQLite use that partial index. The newest eight destinations are enough for the
            // caller to look at, however often the content was filed.
            moves.bind(1, utf8(file_hash));
            while (moves.executeStep())
                entry.organized_paths << text_of(moves.getColumn(0));
            return entry;
        });
    } catch (const std::exception& error) {
        app_logger().error("Failed to look up duplicate hash: {}", error.what());
        return std::nullopt;
    }
}

// Finds the newest record that left a file at this path: a copy leaves the original where it was,
// so original_path is compared, while a file renamed in place now bears the new name, so
// destination_path is. Undone operations are skipped. No value also covers a failed query.
std::optional<OperationRow> Database::last_kept_in_place(const QString& path) const {
    const QList<OperationRow> rows = query_rows<OperationRow>(
        *connections_, "Failed to look up earlier copies: {}",
        fmt::format("SELECT {} FROM file_operations WHERE success = 1 AND can_undo = 1 AND "
                    "((operation_type = 'copy' AND original_path = ?) OR "
                    "(operation_type = 'rename' AND destination_path = ?)) ORDER BY id DESC LIMIT 1",
                    OPERATION_COLUMNS),
        [&](SQLite::Statement& s) {
            // The path is bound twice because each plain "?" is a parameter of its own.
            s.bind(1, utf8(path));
            s.bind(2, utf8(path));
        },
        read_operation);
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

// Lists the run's successful operations newest first, the order in which they have to be undone
// when later ones build on earlier ones. can_undo is not filtered, so operations that were already
// undone are included, and callers must look at that field.
QList<OperationRow> Database::get_session_operations(qint64 session_id) const {
    return query_rows<OperationRow>(
        *connections_, "Failed to get the run's operations: {}",
        fmt::format("SELECT {} FROM file_operations WHERE id IN (SELECT operation_id FROM operation_sessions WHERE "
                    "session_id = ?) AND success = 1 ORDER BY id DESC",
                    OPERATION_COLUMNS),
        [&](SQLite::Statement& s) { s.bind(1, static_cast<int64_t>(session_id)); }, read_operation);
}

// Goes by the highest linked operation id, not by the start times in the sessions table. A run in
// which no operation was recorded is therefore never returned.
std::optional<qint64> Database::last_run_session() const {
    try {
        return with_connection(*connections_, Access::read, [&](StoreConnection& c) -> std::optional<qint64> {
            SQLite::Statement& newest =
                c.prepare("SELECT session_id FROM operation_sessions ORDER BY operation_id DESC "
                          "LIMIT 1");
            if (!newest.executeStep())
                return std::nullopt;
            return static_cast<qint64>(newest.getColumn(0).getInt64());
        });
    } catch (const std::exception& error) {
        app_logger().error("Failed to find the last run: {}", error.what());
        return std::nullopt;
    }
}

// Both numbers are operation ids: the move that took the name, and the trash operation that made
// room for it. Each move has one link, and a second call replaces it.
bool Database::link_replaced(qint64 operation_id, qint64 trashed_operation_id) {
    try {
        with_connection(*connections_, Access::write, [&](StoreConnection& c) {
            SQLite::Statement& link = c.prepare("INSERT OR REPLACE INTO replaced_files (operation_id, "
                                                "trashed_operation_id) VALUES (?, ?)");
            link.bind(1, static_cast<int64_t>(operation_id));
            link.bind(2, static_cast<int64_t>(trashed_operation_id));
            link.exec();
        });
        return true;
    } catch (const std::exception& error) {
        app_logger().error("Failed to record the replaced file of operation {}: {}", operation_id, error.what());
        return false;
    }
}

// Gives the trash operation linked by link_replaced. No value means that no link was recorded or
// that the query failed.
std::optional<qint64> Database::get_replaced(qint64 operation_id) const {
    try {
        return with_connection(*connections_, Access::read, [&](StoreConnection& c) -> std::optional<qint64> {
            SQLite::Statement& find =
                c.prepare("SELECT trashed_operation_id FROM replaced_files WHERE operation_id = ?");
            find.bind(1, static_cast<int64_t>(operation_id));
            if (!find.executeStep())
                return std::nullopt;
            return static_cast<qint64>(find.getColumn(0).getInt64());
        });
    } catch (const std::exception& error) {
        app_logger().error("Failed to look up the replaced file of operation {}: {}", operation_id, error.what());
        return std::nullopt;
    }
}

// A cheap test ahead of hashing: content of a size that was never registered cannot be a repeat.
// Entries with an unknown size, NULL or not positive, could match anything, so a single one makes
// the answer true: with sizes 100 and NULL registered, asking for 250 gives true. A failure also
// answers true, which costs a needless hash but misses no repeat.
bool Database::has_registered_size(qint64 file_size) const {
    try {
        return with_connection(*connections_, Access::read, [&](StoreConnection& c) {
            SQLite::Statement& lookup =
                c.prepare("SELECT EXISTS (SELECT 1 FROM duplicate_hashes WHERE file_size = ?) OR EXISTS "
                          "(SELECT 1 FROM duplicate_hashes WHERE file_size IS NULL OR file_size <= 0)");
            lookup.bind(1, static_cast<int64_t>(file_size));
            return lookup.executeStep() && lookup.getColumn(0).getInt() != 0;
        });
    } catch (const std::exception& error) {
        app_logger().error("Failed to look up duplicate hash: {}", error.what());
        return true;
    }
}

// The id is the primary key, so there is at most one row. A missing operation and a failed query
// both give no value; the log tells them apart.
std::optional<OperationRow> Database::get_operation(qint64 operation_id) const {
    const QList<OperationRow> rows = query_rows<OperationRow>(
        *connections_, "Failed to get operation: {}",
        fmt::format("SELECT {} FROM file_operations WHERE id = ?", OPERATION_COLUMNS),
        [&](SQLite::Statement& s) { s.bind(1, static_cast<int64_t>(operation_id)); }, read_operation);
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

// Counts the operations with a later timestamp and compares that with `count`. With count = 10,
// three newer rows give 3 < 10, which is true; ten or more give 10 < 10, which is false. Rows with
// the same timestamp do not count as newer. A failure answers false.
bool Database::is_among_newest(const OperationRow& operation, int count) const {
    try {
        const qint64 newer = with_connection(*connections_, Access::read, [&](StoreConnection& c) {
            SQLite::Statement& statement =
                c.prepare("SELECT COUNT(*) FROM (SELECT 1 FROM file_operations WHERE timestamp > ? LIMIT ?)");
            // The limit inside the subquery stops the scan at `count` rows, so an old operation in
            // a long history costs no more than a recent one.
            statement.bind(1, utf8(operation.timestamp));
            statement.bind(2, count);
            statement.executeStep();
            return static_cast<qint64>(statement.getColumn(0).getInt64());
        });
        return newer < count;
    } catch (const std::exception& error) {
        app_logger().error("Failed to get operation history: {}", error.what());
        return false;
    }
}

} // namespace ordivane
