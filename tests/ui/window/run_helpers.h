// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// Shared by the run control tests: a window with an optional scripted tray and a silent update
// service, readers of the store's session and snapshot rows, and a lock on the store that keeps
// a worker busy in the middle of a file for as long as a test needs.

#include "app/core/platform/native_path.h"
#include "app/core/updater/updater.h"
#include "app/ui/tray/system_tray.h"
#include "app/ui/window/main_window.h"
#include "tests/support/log_capture.h"
#include "tests/support/release_server.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/scripted_tray.h"
#include "tests/support/test_sandbox.h"

#include <QCheckBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QThread>

#include <SQLiteCpp/SQLiteCpp.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

namespace ordivane::test {

struct SessionInfo {
    qint64 id = 0;
    QString mode;
    QString watch_folder;
    std::optional<QString> end_time;
    qint64 files_processed = 0;
    QString status;
};

struct SnapshotInfo {
    QString config_json;
    QString description;
};

// Answers through a ScriptedDialogs, after letting the test act at the moment a message box
// comes up (the window is then inside the operation that asked).
class HookedDialogs final : public ui::DialogService {
public:
    explicit HookedDialogs(ScriptedDialogs& scripted) : scripted_(scripted) {}
    std::function<void(const ui::MessageBoxRequest&)> before_message;

    ui::MessageAnswer show_message(QWidget* parent, const ui::MessageBoxRequest& request) override {
        if (before_message) {
            before_message(request);
        }
        return scripted_.show_message(parent, request);
    }
    QString get_existing_directory(QWidget* parent, const QString& caption, const QString& dir) override {
        return scripted_.get_existing_directory(parent, caption, dir);
    }
    QString get_save_file_name(QWidget* parent, const QString& caption, const QString& dir,
                               const QString& filter) override {
        return scripted_.get_save_file_name(parent, caption, dir, filter);
    }
    QString get_open_file_name(QWidget* parent, const QString& caption, const QString& dir,
                               const QString& filter) override {
        return scripted_.get_open_file_name(parent, caption, dir, filter);
    }
    std::optional<int> get_int(QWidget* parent, const QString& title, const QString& label, int value, int minimum,
                               int maximum, int step) override {
        return scripted_.get_int(parent, title, label, value, minimum, maximum, step);
    }
    std::unique_ptr<ui::BusyBox> show_busy_box(QWidget* parent, const QString& title, const QString& text) override {
        return scripted_.show_busy_box(parent, title, text);
    }
    bool open_url(const QUrl& url) override { return scripted_.open_url(url); }
    int exec_dialog(QDialog& dialog) override { return scripted_.exec_dialog(dialog); }

private:
    ScriptedDialogs& scripted_;
};

// A window in its own sandbox, with the log captured from before it is built. With
// `with_tray` the desktop offers a (scripted) tray, so the window has a tray manager. Update
// checks go to a local server that knows no release. Members go in reverse order of
// destruction: the window first, the sandbox last.
struct RunFixture {
    TestSandbox box;
    ReleaseServer releases;
    ScriptedTray tray;
    ScriptedDialogs scripted;
    HookedDialogs hooked{scripted};
    LogCapture captured;
    std::unique_ptr<ui::MainWindow> main_window;
    // Run on the listing thread before a batch's files are listed (set it before Start).
    std::function<void()> before_listing;

    // `prepare` lays out the sandbox (a rules file, a settings file) before the window starts.
    explicit RunFixture(bool with_tray = false, const std::function<void(const TestSandbox&)>& prepare = {})
        : tray(with_tray) {
        if (prepare) {
            prepare(box);
        }
        ui::WindowEnvironment environment;
        environment.tray_platform = &tray;
        const QUrl url = releases.url(QStringLiteral("/latest"));
        environment.make_update_checker = [url] {
            return std::make_unique<UpdateChecker>(url, QDir::current().filePath(QStringLiteral("update_cache.json")));
        };
        environment.before_batch_listing = [this] {
            if (before_listing) {
                before_listing();
            }
        };
        main_window = std::make_unique<ui::MainWindow>(hooked, std::move(environment));
        // These tests follow a batch through its confirmation; the preview has tests of its own.
        child<QCheckBox>("preview_check")->setChecked(false);
        // The window's first figures are read from the store in the background; they are in
        // before a test locks the store to hold a run, or that read would meet the lock.
        if (!QTest::qWaitFor([this] { return !main_window->store_work_pending(); }, 30000)) {
            qFatal("the window's first reads of the store did not come back");
        }
        // With a tray the tests follow its notifications, which the switch (off by default) silences.
        child<QCheckBox>("notification_check")->setChecked(with_tray);
    }
    ~RunFixture() { main_window.reset(); }
    RunFixture(const RunFixture&) = delete;
    RunFixture& operator=(const RunFixture&) = delete;

    ui::MainWindow& window() const { return *main_window; }
    ScriptedDialogs& dialogs() { return scripted; }
    const LogCapture& log() const { return captured; }
    LogCapture& log() { return captured; }
    const TestSandbox& sandbox() const { return box; }

    template <typename W> W* child(const char* name) const {
        W* widget = main_window->findChild<W*>(QString::fromLatin1(name));
        if (!widget) {
            qFatal("no widget named %s", name);
        }
        return widget;
    }
    QString text(const char* label) const { return child<QLabel>(label)->text(); }
    QPushButton* start_button() const { return child<QPushButton>("startButton"); }
    // Start as the user clicks it; a batch's Start lists its files in the background, and this
    // returns once that answer is in (the question or preview it brings has been answered).
    void start() const {
        start_button()->click();
        if (!QTest::qWaitFor([this] { return !main_window->batch_preparing(); }, 30000)) {
            qFatal("the batch's files were not listed within 30 s");
        }
    }
    QPushButton* stop_button() const { return child<QPushButton>("stopButton"); }
    // The Dashboard feed, newest first, without the "[HH:MM:SS] " prefix.
    QStringList feed() const {
        QStringList lines;
        const auto* list = child<QListWidget>("activity_list");
        for (int i = 0; i < list->count(); ++i) {
            lines.append(list->item(i)->text().mid(11));
        }
        return lines;
    }

    // Watch folder (and output folder when given) as the user would pick them.
    void choose_folders(const QString& watch, const QString& output = QString()) const {
        child<QLineEdit>("folder_input")->setText(watch);
        child<QLineEdit>("output_input")->setText(output);
    }
    // Also dates the chosen watch folder's files back, so that the batch takes them.
    void choose_batch() const {
        age_files(child<QLineEdit>("folder_input")->text());
        child<QRadioButton>("batch_mode")->setChecked(true);
    }
    // An "inbox" watch folder holding `names` (small files numbered 1, 2, ...), chosen as the
    // watch folder with Batch selected; answers its path.
    QString batch_inbox(const QStringList& names) const {
        const QString watch = box.make_dir(QStringLiteral("inbox"));
        for (qsizetype i = 0; i < names.size(); ++i) {
            box.write_file(QStringLiteral("inbox/") + names[i], QByteArray::number(i + 1));
        }
        choose_folders(watch);
        choose_batch();
        return watch;
    }
    void choose_continuous() const { child<QRadioButton>("continuous_mode")->setChecked(true); }

    // The threads a run keeps: a batch's own, and the helper that ends a watch (kept until the
    // watch has let go of the file in hand).
    QList<QThread*> batch_workers() const { return main_window->findChildren<QThread*>(QStringLiteral("batch_run")); }
    QList<QThread*> continuous_workers() const {
        return main_window->findChildren<QThread*>(QStringLiteral("watch_stop"));
    }

    QString db_path() const { return sandbox().store_path(); }

    QList<SessionInfo> sessions() const {
        QList<SessionInfo> rows;
        SQLite::Database db(QFile::encodeName(db_path()).toStdString(), SQLite::OPEN_READONLY);
        SQLite::Statement query(db, "SELECT id, mode, watch_folder, end_time, files_processed, status FROM sessions "
                                    "ORDER BY id");
        while (query.executeStep()) {
            SessionInfo row;
            row.id = query.getColumn(0).getInt64();
            row.mode = QString::fromStdString(query.getColumn(1).getString());
            row.watch_folder = QString::fromStdString(query.getColumn(2).getString());
            if (!query.getColumn(3).isNull()) {
                row.end_time = QString::fromStdString(query.getColumn(3).getString());
            }
            row.files_processed = query.getColumn(4).getInt64();
            row.status = QString::fromStdString(query.getColumn(5).getString());
            rows.append(row);
        }
        return rows;
    }

    QList<SnapshotInfo> snapshots() const {
        QList<SnapshotInfo> rows;
        SQLite::Database db(QFile::encodeName(db_path()).toStdString(), SQLite::OPEN_READONLY);
        SQLite::Statement query(db, "SELECT config_json, description FROM config_history ORDER BY id");
        while (query.executeStep()) {
            rows.append({QString::fromStdString(query.getColumn(0).getString()),
                         QString::fromStdString(query.getColumn(1).getString())});
        }
        return rows;
    }
};

// Names of the regular files directly in `folder`, in the order the directory lists them.
inline QStringList listed_files(const QString& folder) {
    QStringList names;
    for (const auto& entry : std::filesystem::directory_iterator(platform::native_path(folder))) {
        if (entry.is_regular_file()) {
            names.append(platform::from_native_path(entry.path().filename()));
        }
    }
    return names;
}

// Lays down `total` small text files in `folder` and makes the first one in listing order
// larger than 1 MB, returning its name. With the size limit at 1 MB a batch worker logs that
// file's refusal and then records it in the store: a point a test can see it reach.
inline QString make_batch_with_large_first(const TestSandbox& sandbox, const QString& folder, int total) {
    const QString relative = QDir(sandbox.root()).relativeFilePath(folder);
    for (int i = 0; i < total; ++i) {
        sandbox.write_file(QStringLiteral("%1/file%2.txt").arg(relative).arg(i), QByteArray::number(i));
    }
    const QString first = listed_files(folder).first();
    sandbox.write_file(relative + QLatin1Char('/') + first, QByteArray(2 * 1024 * 1024, 'L'));
    return first;
}

inline int failed_operations(const QString& db_path) {
    SQLite::Database db(QFile::encodeName(db_path).toStdString(), SQLite::OPEN_READONLY);
    return db.execAndGet("SELECT COUNT(*) FROM file_operations WHERE success = 0").getInt();
}

inline int all_operations(const QString& db_path) {
    SQLite::Database db(QFile::encodeName(db_path).toStdString(), SQLite::OPEN_READONLY);
    return db.execAndGet("SELECT COUNT(*) FROM file_operations").getInt();
}

// Writes `content` under a temporary name outside `folder`, then moves it in, so the watch
// sees one complete file arrive.
inline QString drop_file(const TestSandbox& sandbox, const QString& folder, const QString& name,
                         const QByteArray& content) {
    const QString staged = sandbox.write_file(QStringLiteral("staging/") + name, content);
    const QString target = QDir(folder).filePath(name);
    if (!QFile::rename(staged, target)) {
        qFatal("cannot move %s into the watch folder", qPrintable(name));
    }
    return target;
}

// Holds the store's write lock from a thread of its own, so that a worker reaching its next
// store write waits there in the middle of its file. The lock is let go when `release_on`
// shows up in the log (or after 4.5 s, before the store's own 5 s busy time-out).
class StoreLock {
public:
    StoreLock(const QString& db_path, const LogCapture& log, QString release_on) : release_on_(std::move(release_on)) {
        thread_ = std::thread([this, path = QFile::encodeName(db_path).toStdString(), &log] {
            SQLite::Database db(path, SQLite::OPEN_READWRITE, 5000);
            db.exec("BEGIN EXCLUSIVE");
            locked_.store(true);
            const QDeadlineTimer deadline(4500);
            while (!log.contains(release_on_) && !deadline.hasExpired()) {
                QThread::msleep(5);
            }
            db.exec("COMMIT");
            released_.store(true);
        });
        while (!locked_.load()) {
            QThread::msleep(1);
        }
    }
    ~StoreLock() { thread_.join(); }
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;

    bool released() const { return released_.load(); }

private:
    QString release_on_;
    std::atomic<bool> locked_{false};
    std::atomic<bool> released_{false};
    std::thread thread_;
};

// A batch whose worker is held in the middle of its first file: `total` files with the first
// over the 1 MB limit, and the store's write lock taken as the confirmation comes up (once the
// session is open, before the worker starts), so the worker's first record waits until
// `release_on` is logged.
struct HeldBatch {
    QString watch;
    QString held; // the first file's name
    std::optional<StoreLock> lock;
};

// Starts such a batch through the Start button; true once the worker has judged its first
// file and waits to record it.
inline bool start_held_batch(RunFixture& r, HeldBatch& batch, int total, const QString& release_on) {
    batch.watch = r.sandbox().make_dir(QStringLiteral("inbox"));
    batch.held = make_batch_with_large_first(r.sandbox(), batch.watch, total);
    r.choose_folders(batch.watch);
    r.choose_batch();
    r.child<QSpinBox>("max_size_spin")->setValue(1);
    r.dialogs().answer_message(QMessageBox::Yes);
    r.hooked.before_message = [&r, &batch, release_on](const ui::MessageBoxRequest& request) {
        if (request.title == QStringLiteral("Confirm Batch Organization")) {
            batch.lock.emplace(r.db_path(), r.log(), release_on);
        }
    };
    r.start();
    return batch.lock.has_value() &&
           QTest::qWaitFor([&] { return r.log().contains(batch.held + QStringLiteral(": File too large")); }, 10000);
}

} // namespace ordivane::test
