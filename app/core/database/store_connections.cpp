// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/core/database/store_connections.h"

#include "app/core/platform/file_metadata.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include <QUrl>

#include <utility>

namespace ordivane {

namespace {

constexpr int BUSY_TIMEOUT_MS = 5000;

// Beyond this many threads' connections, those not in use are let go (threads come and go).
constexpr std::size_t MAX_IDLE_CONNECTIONS = 32;

//  - synchronous NORMAL in WAL mode: a commit appends to the WAL without fsync; the WAL is
//    synced at checkpoints. The database never corrupts; a power cut (not a crash of the
//    application) may lose the last commits.
//  - no checkpoint on close and a persistent WAL: the connection that happens to close last
//    would otherwise checkpoint, sync and delete the WAL every time.
//  - the first connection to open after all others closed rebuilds the WAL index by reading
//    the whole WAL, and forgets how much of it was already checkpointed. Connections stay open
//    in normal use; for when they are gone (after close(), or another process), the WAL must
//    not grow without bound: after a commit that leaves at least WAL_RESET_FRAMES frames, the
//    committing connection checkpoints and truncates the WAL without waiting; if a reader still
//    uses the WAL it tries again on a later commit.
constexpr int WAL_RESET_FRAMES = 1000;

int reset_wal_when_long(void*, sqlite3* handle, const char* db_name, int frames) {
    if (frames >= WAL_RESET_FRAMES) {
        sqlite3_busy_timeout(handle, 0);
        sqlite3_wal_checkpoint_v2(handle, db_name, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
        sqlite3_busy_timeout(handle, BUSY_TIMEOUT_MS);
    }
    return SQLITE_OK; // a checkpoint that could not finish is no failure of the commit
}

// The file as a connection found it: its number where the system numbers files, its size and
// time. Commits go to the log, so the file itself changes only when the log is folded in (then
// the thread simply opens again); anything else that changes it (a file put in its place, one
// truncated and rewritten) must not be read through a connection that knew the old one.
bool same_file(const platform::FileStamp& a, const platform::FileStamp& b) {
    return a.exists && a == b;
}

// A read-only store's path is a file URI; its identity is the plain file's.
QString file_of(const QString& path) {
    if (path.startsWith(QLatin1String("file:")))
        return QUrl(path).toLocalFile();
    return path;
}

} // namespace

std::unique_ptr<SQLite::Database> open_store_connection(const QString& path) {
    // A read-only store's path is a URI with mode=ro, which narrows these flags.
    auto db = std::make_unique<SQLite::Database>(
        path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE | SQLite::OPEN_URI, BUSY_TIMEOUT_MS);
    sqlite3* handle = db->getHandle();
    int on = 1;
    sqlite3_db_config(handle, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_file_control(handle, "main", SQLITE_FCNTL_PERSIST_WAL, &on);
    sqlite3_wal_hook(handle, reset_wal_when_long, nullptr);
    return db;
}

StoreConnection::StoreConnection(const QString& path) : path_(file_of(path)) {
    db_ = open_store_connection(path);
}

void StoreConnection::configure() {
    if (configured_)
        return;
    db_->exec("PRAGMA synchronous=NORMAL");
    opened_ = platform::stamp_of(path_);
    configured_ = true;
}

StoreConnection::~StoreConnection() {
    // Statements belong to the connection and go first.
    in_use_.clear();
    statements_.clear();
}

SQLite::Statement& StoreConnection::prepare(std::string_view sql) {
    auto found = statements_.find(sql);
    if (found == statements_.end()) {
        std::string text(sql);
        auto statement = std::make_unique<SQLite::Statement>(*db_, text);
        found = statements_.emplace(std::move(text), std::move(statement)).first;
    }
    SQLite::Statement& statement = *found->second;
    // A reset reports the statement's last error again; that error was already handled.
    statement.tryReset();
    statement.clearBindings();
    in_use_.push_back(&statement);
    return statement;
}

void StoreConnection::reset_statements() {
    for (SQLite::Statement* statement : in_use_) {
        statement->tryReset();
    }
    in_use_.clear();
}

bool StoreConnection::still_opens_the_file() const {
    return same_file(platform::stamp_of(path_), opened_);
}

StoreConnections::StoreConnections(QString path, bool pooled) : path_(std::move(path)), pooled_(pooled) {}

StoreConnections::~StoreConnections() = default;

std::shared_ptr<StoreConnection> StoreConnections::acquire() {
    if (!pooled_)
        return std::make_shared<StoreConnection>(path_);
    const std::thread::id self = std::this_thread::get_id();
    {
        const std::lock_guard lock(mutex_);
        used_ = true;
        const auto found = by_thread_.find(self);
        if (found != by_thread_.end()) {
            if (found->second->still_opens_the_file())
                return found->second;
            by_thread_.erase(found);
        }
    }
    // Opened outside the lock: another thread's operation need not wait for it.
    auto connection = std::make_shared<StoreConnection>(path_);
    const std::lock_guard lock(mutex_);
    if (by_thread_.size() >= MAX_IDLE_CONNECTIONS) {
        for (auto it = by_thread_.begin(); it != by_thread_.end();)
            it = it->second.use_count() == 1 ? by_thread_.erase(it) : std::next(it);
    }
    by_thread_[self] = connection;
    return connection;
}

void StoreConnections::discard(const std::shared_ptr<StoreConnection>& connection) {
    if (!pooled_)
        return;
    const std::lock_guard lock(mutex_);
    const auto found = by_thread_.find(std::this_thread::get_id());
    if (found != by_thread_.end() && found->second == connection)
        by_thread_.erase(found);
}

bool StoreConnections::close_all() {
    std::map<std::thread::id, std::shared_ptr<StoreConnection>> closing;
    const std::lock_guard lock(mutex_);
    closing.swap(by_thread_);
    return std::exchange(used_, false);
}

} // namespace ordivane
