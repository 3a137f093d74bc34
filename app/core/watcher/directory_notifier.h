// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// The directory change notifier: watches one folder (and, recursively, its subfolders as they
// come and go) and delivers created and moved events to a handler on the notifier's own event
// thread, one event at a time, in the order seen.
//
// Backends: inotify on Linux, and a portable one built on QFileSystemWatcher (it diffs the
// folder's listing on every change signal). Both sit behind DirectoryNotifier.

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>

namespace ordivane {

struct CreatedEvent {
    QString src_path;
    bool is_directory = false;
};

struct MovedEvent {
    QString src_path;  // the old name; empty when the entry came from outside the watched folder
    QString dest_path; // the new name, inside the watched folder
    bool is_directory = false;
};

struct RemovedEvent {
    QString src_path; // deleted, or moved out of the watched folder
    bool is_directory = false;
};

// Receives the events. Called on the notifier's event thread only; a call may block (the
// next event waits, and a backend's queue may overflow meanwhile), and must not throw.
class DirectoryEventHandler {
public:
    virtual ~DirectoryEventHandler() = default;
    virtual void on_created(const CreatedEvent& event) = 0;
    virtual void on_moved(const MovedEvent& event) = 0;
    virtual void on_removed(const RemovedEvent& /*event*/) {}
    // Events were lost (the kernel's queue overflowed, a read failed): what came into the
    // folder meanwhile is known only from its listing. Delivery goes on.
    virtual void on_events_lost() {}
    // The watched folder itself is gone: deleted, moved or renamed, its file system unmounted,
    // or the watch broke. Called once; nothing is delivered after it.
    virtual void on_folder_gone(const QString& /*reason*/) {}
};

// Scheduling or starting failed: folder missing, access denied, notifier resources exhausted,
// or a notifier asked for a second watch.
class NotifierError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class DirectoryNotifier {
public:
    virtual ~DirectoryNotifier() = default;

    // Events for entries directly inside `folder` go to `handler`; with `recursive`, those of
    // every subfolder too, including subfolders made or moved in later (one watch per folder).
    // One watch per notifier. Throws NotifierError.
    virtual void schedule(std::shared_ptr<DirectoryEventHandler> handler, const QString& folder,
                          bool recursive = false) = 0;

    // Subfolders a recursive watch never enters, with everything below them, wherever they lie
    // (a run's output, duplicates and backup folders), and with `hidden_too` every subfolder
    // whose name starts with ".". Before schedule().
    void set_excluded_folders(const QStringList& folders, bool hidden_too = false);
    // Begins observing and delivering on the event thread. Throws NotifierError.
    virtual void start() = 0;
    // Ends observing: no event is delivered once the one in hand (if any) has returned.
    // Safe from any thread; does not wait.
    virtual void stop() = 0;
    // Returns once the event thread has ended. Does nothing if it never started.
    virtual void join() = 0;

protected:
    // Whether `folder` is one of the excluded folders or lies inside one.
    bool excluded(const QString& folder) const;

private:
    QStringList excluded_;
    bool hidden_excluded_ = false;
};

// Whether the last component of `folder` starts with "." (a hidden folder on Unix-like systems).
bool is_hidden_folder(const QString& folder);

// The subfolders below `folder` (not following links, not entering `excluded` ones), each
// after its parent.
QStringList subfolders_below(const QString& folder, const std::function<bool(const QString&)>& excluded);

// The best backend for this build (inotify on Linux, else the portable one); `interval` is the
// portable backend's: it lists the folder again that often besides its change signals.
std::unique_ptr<DirectoryNotifier> make_directory_notifier(std::chrono::milliseconds interval = {});

// The portable backend, available everywhere. With an `interval`, the folder is also listed
// again that often, for the changes no signal reports (network shares); zero: signals only.
std::unique_ptr<DirectoryNotifier> make_polling_notifier(std::chrono::milliseconds interval = {});

#ifdef ORDIVANE_HAVE_INOTIFY
std::unique_ptr<DirectoryNotifier> make_inotify_notifier();
#endif

} // namespace ordivane
