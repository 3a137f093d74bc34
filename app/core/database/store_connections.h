// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// The store's SQLite connections: one per thread, kept open between operations, each with the
// statements it has prepared. Opening a connection reads the schema and maps the write-ahead
// log's index, which costs more than the few rows one organized file writes; a prepared
// statement likewise spares parsing the same SQL for every file.

#include "app/core/platform/file_metadata.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace SQLite {
class Database;
class Statement;
} // namespace SQLite

namespace ordivane {

class LogFolder;

// A fresh connection, configured as every connection of the store is (see the .cpp for why).
// Its commits ask `folder`, when given, to fold the write-ahead log in the background.
std::unique_ptr<SQLite::Database> open_store_connection(const QString& path, LogFolder* folder = nullptr);

// Folds the write-ahead log into the file on a thread and a connection of its own, so that the
// syncs of a checkpoint are not waited for by the commit that happens to fill the log. The
// thread starts at the first request and ends with stop() (a later request starts it again).
class LogFolder {
public:
    explicit LogFolder(QString path);
    ~LogFolder();
    LogFolder(const LogFolder&) = delete;
    LogFolder& operator=(const LogFolder&) = delete;

    // After a commit that left `frames` frames in the log; cheap, never waits for a fold.
    void committed(int frames);
    // Waits for a fold in progress, then closes the thread's connection.
    void stop();
    // Waits for the fold in progress, if any; whether there was one.
    bool wait_for_fold();
    // Notes the file as a checkpoint of this store's has just left it.
    void note_folded();
    // Whether `stamp` is the file as this store's last checkpoint left it: a connection that
    // opened it before knows its content (the log it read is what was copied in).
    bool left_by_fold(const platform::FileStamp& stamp);

private:
    void run(std::uint64_t generation);
    bool worth_folding(int frames) const;

    const QString path_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    bool requested_ = false;
    bool folding_ = false;
    // A thread ends once stop() has moved this on from the value it was started with.
    std::uint64_t generation_ = 0;
    // The log's frames already copied into the file by the last fold; a log started afresh
    // since has fewer frames than that.
    std::atomic<int> folded_{0};
    std::atomic<int> latest_frames_{0};
    // A fold is asked for or running: commits meanwhile need not ask again.
    std::atomic<bool> pending_{false};
    std::thread thread_;
    std::mutex stamp_mutex_;
    platform::FileStamp folded_stamp_;
};

// One open connection, used by one thread at a time.
class StoreConnection {
public:
    explicit StoreConnection(const QString& path, LogFolder* folder = nullptr);
    ~StoreConnection();
    StoreConnection(const StoreConnection&) = delete;
    StoreConnection& operator=(const StoreConnection&) = delete;

    SQLite::Database& db() { return *db_; }
    // Sets the connection's options once; its first statement, so a damaged file fails here.
    void configure();
    // The statement for this SQL, prepared once per connection, reset and without bindings.
    SQLite::Statement& prepare(std::string_view sql);
    // Resets every statement handed out since the last call, so none holds a snapshot or a
    // half-read result past its transaction.
    void reset_statements();

    // Whether the file at the path is still the one this connection opened, unchanged but for
    // the store's own checkpoints. A file removed, replaced or rewritten behind the store's back
    // must be opened again, as a new connection would.
    bool still_opens_the_file();

private:
    std::unique_ptr<SQLite::Database> db_;
    std::map<std::string, std::unique_ptr<SQLite::Statement>, std::less<>> statements_;
    std::vector<SQLite::Statement*> in_use_;
    QString path_;
    LogFolder* folder_ = nullptr;
    platform::FileStamp opened_;
    bool configured_ = false;
};

// Opens the connection each thread uses. Without pooling (a read-only store, which must see the
// file as it stands at every query) every acquire opens a fresh connection.
class StoreConnections {
public:
    StoreConnections(QString path, bool pooled);
    ~StoreConnections();
    StoreConnections(const StoreConnections&) = delete;
    StoreConnections& operator=(const StoreConnections&) = delete;

    // The calling thread's connection, opened when it has none (throws when it cannot open).
    std::shared_ptr<StoreConnection> acquire();
    // The connection failed in a way that may be the file's fault: the thread opens anew next time.
    void discard(const std::shared_ptr<StoreConnection>& connection);
    // Lets go of every pooled connection; one still in use closes when its operation ends.
    // Whether any connection was handed out since the last call.
    bool close_all();

    const QString& path() const { return path_; }

private:
    const QString path_;
    const bool pooled_;
    std::mutex mutex_;
    bool used_ = false;
    std::map<std::thread::id, std::shared_ptr<StoreConnection>> by_thread_;
    std::unique_ptr<LogFolder> folder_;
};

} // namespace ordivane
