// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/core/database/store_connections.h"

#include "app/core/database/log_write_batching.h"
#include "app/core/platform/file_metadata.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include <QUrl>

#include <algorithm>
#include <system_error>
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
//    the valid part of the WAL, and forgets how much of it was already checkpointed.
//  - a store's own connections hand the checkpoint to its LogFolder once FOLD_FRAMES frames
//    were added since its last fold: it syncs the log and copies it into the file while the
//    organizer goes on, so the log that a power cut can lose stays short.
//  - the guard, for every connection (also another process's, or when the folder cannot keep
//    up with a long burst): after a commit that leaves at least WAL_RESET_FRAMES frames, the
//    committing connection checkpoints without waiting, and the next writer starts the log
//    again from its beginning. The log file keeps its size (the next frames overwrite it in
//    place, which needs no new blocks and no change of its size to be synced); close() and
//    vacuum truncate it.
constexpr int WAL_RESET_FRAMES = 1000;
constexpr int FOLD_FRAMES = 250;

int fold_when_long(void* folder, sqlite3* handle, const char* db_name, int frames) {
    if (frames >= WAL_RESET_FRAMES) {
        sqlite3_busy_timeout(handle, 0);
        int rc = sqlite3_wal_checkpoint_v2(handle, db_name, SQLITE_CHECKPOINT_RESTART, nullptr, nullptr);
        // The store's own fold holds the checkpoint for a moment only: the guard waits for it.
        if (rc == SQLITE_BUSY && folder != nullptr && static_cast<LogFolder*>(folder)->wait_for_fold())
            rc = sqlite3_wal_checkpoint_v2(handle, db_name, SQLITE_CHECKPOINT_RESTART, nullptr, nullptr);
        if (rc == SQLITE_OK && folder != nullptr)
            static_cast<LogFolder*>(folder)->note_folded();
        sqlite3_busy_timeout(handle, BUSY_TIMEOUT_MS);
    } else if (folder != nullptr) {
        static_cast<LogFolder*>(folder)->committed(frames);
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

std::unique_ptr<SQLite::Database> open_store_connection(const QString& path, LogFolder* folder) {
    // A read-only store's path is a URI with mode=ro, which narrows these flags.
    const char* batching = log_write_batching_vfs();
    auto db = std::make_unique<SQLite::Database>(path.toStdString(),
                                                 SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE | SQLite::OPEN_URI,
                                                 BUSY_TIMEOUT_MS, batching != nullptr ? batching : "");
    sqlite3* handle = db->getHandle();
    int on = 1;
    sqlite3_db_config(handle, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_file_control(handle, "main", SQLITE_FCNTL_PERSIST_WAL, &on);
    sqlite3_wal_hook(handle, fold_when_long, folder);
    return db;
}

LogFolder::LogFolder(QString path) : path_(std::move(path)) {}

LogFolder::~LogFolder() {
    stop();
}

bool LogFolder::worth_folding(int frames) const {
    const int folded = folded_.load();
    // Fewer frames than were folded: the log started again from its beginning. Near the guard's
    // length no fold starts: the guard would only have to wait for it.
    return frames - (frames < folded ? 0 : folded) >= FOLD_FRAMES && frames <= WAL_RESET_FRAMES - FOLD_FRAMES;
}

void LogFolder::committed(int frames) {
    latest_frames_.store(frames);
    if (!worth_folding(frames) || pending_.exchange(true))
        return;
    const std::lock_guard lock(mutex_);
    requested_ = true;
    if (!thread_.joinable()) {
        try {
            thread_ = std::thread([this, generation = generation_] { run(generation); });
        } catch (const std::system_error&) {
            pending_.store(false); // no thread: the committing connections' guard keeps the log short
            return;
        }
    }
    wake_.notify_all();
}

void LogFolder::note_folded() {
    const platform::FileStamp now = platform::stamp_of(path_);
    const std::lock_guard lock(stamp_mutex_);
    folded_stamp_ = now;
}

bool LogFolder::left_by_fold(const platform::FileStamp& stamp) {
    const std::lock_guard lock(stamp_mutex_);
    return same_file(stamp, folded_stamp_);
}

bool LogFolder::wait_for_fold() {
    std::unique_lock lock(mutex_);
    if (!folding_)
        return false;
    idle_.wait(lock, [this] { return !folding_; });
    return true;
}

void LogFolder::stop() {
    std::thread ending;
    {
        const std::lock_guard lock(mutex_);
        ++generation_;
        requested_ = false;
        ending.swap(thread_);
    }
    wake_.notify_all();
    if (ending.joinable())
        ending.join();
    folded_.store(0);
    pending_.store(false);
}

void LogFolder::run(std::uint64_t generation) {
    std::unique_ptr<SQLite::Database> db;
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return requested_ || generation_ != generation; });
        if (generation_ != generation)
            break;
        requested_ = false;
        folding_ = true;
        lock.unlock();
        int folded = 0;
        try {
            if (!db) {
                db = open_store_connection(path_);
                // A connection finds the log only at its first read.
                db->exec("PRAGMA schema_version");
            }
            int frames = 0;
            // Passive: it neither waits for nor holds up the writers and readers of the store.
            if (sqlite3_wal_checkpoint_v2(db->getHandle(), "main", SQLITE_CHECKPOINT_PASSIVE, &frames, &folded) ==
                SQLITE_OK)
                note_folded();
            else
                folded = 0;
        } catch (const std::exception&) {
            db.reset(); // the next request opens again; meanwhile the guard keeps the log short
        }
        folded_.store(std::max(folded, 0));
        lock.lock();
        folding_ = false;
        idle_.notify_all();
        // Commits made during the fold that are worth another: they may be the last for a while.
        if (generation_ == generation && folded > 0 && worth_folding(latest_frames_.load())) {
            requested_ = true;
        } else {
            pending_.store(false);
            // A commit that asked in between found the fold still pending.
            if (generation_ == generation && folded > 0 && worth_folding(latest_frames_.load()) &&
                !pending_.exchange(true))
                requested_ = true;
        }
    }
    lock.unlock();
    db.reset();
}

StoreConnection::StoreConnection(const QString& path, LogFolder* folder) : path_(file_of(path)), folder_(folder) {
    db_ = open_store_connection(path, folder);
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

bool StoreConnection::still_opens_the_file() {
    const platform::FileStamp now = platform::stamp_of(path_);
    if (same_file(now, opened_))
        return true;
    // The same file as this store's own checkpoint left it: nothing this connection knew changed.
    if (folder_ != nullptr && opened_.exists && now.device == opened_.device &&
        now.file_number == opened_.file_number && folder_->left_by_fold(now)) {
        opened_ = now;
        return true;
    }
    return false;
}

StoreConnections::StoreConnections(QString path, bool pooled)
    : path_(std::move(path)), pooled_(pooled), folder_(pooled ? std::make_unique<LogFolder>(path_) : nullptr) {}

StoreConnections::~StoreConnections() {
    if (folder_)
        folder_->stop();
}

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
    auto connection = std::make_shared<StoreConnection>(path_, folder_.get());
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
    if (folder_)
        folder_->stop();
    std::map<std::thread::id, std::shared_ptr<StoreConnection>> closing;
    const std::lock_guard lock(mutex_);
    closing.swap(by_thread_);
    return std::exchange(used_, false);
}

} // namespace ordivane
