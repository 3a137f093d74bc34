// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// The two run workers. Their results reach the window only through queued signals.

#include "app/core/organizer/organizer.h"
#include "app/core/organizer/planner.h"

#include <QStringList>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace ordivane::ui {

// Whether a run's result is a file the file types filter left in place, which is no failure.
// The other files left in place (too large, still downloading, empty) are reported as they
// always were.
bool left_in_place(const OrganizeDetails& details);

// Continuous mode. Files are organized on the folder monitor's event thread through
// process_file; the worker's own thread only idles until stopped. With auto-organize off a
// new file is only planned and reported, and stays where it is.
class OrganizerThread final : public QThread {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OrganizerThread)

public:
    // `planner` answers where a file would go while auto-organize is off; without one every
    // file is organized.
    explicit OrganizerThread(std::shared_ptr<VovaDiverizuz> organizer, std::shared_ptr<Planner> planner = nullptr,
                             bool auto_organize = true, QObject* parent = nullptr);
    OrganizerThread(std::shared_ptr<VovaDiverizuz> organizer, QObject* parent)
        : OrganizerThread(std::move(organizer), nullptr, true, parent) {}

    // Called on the monitor's organizing thread for each new file.
    void process_file(const QString& path);
    // Called on the monitor's thread when the watch folder has gone away; emits
    // watch_folder_lost for the window to end the run.
    void report_folder_gone(const QString& reason);
    // Clears the flag and cancels the analysis in hand, so a long text recognition ends at its
    // next word instead of holding the stop up.
    void stop();
    bool is_running_flag() const { return running_.load(); }
    // Takes effect from the next file on. Safe from any thread.
    void set_auto_organize(bool on) { auto_organize_.store(on); }

Q_SIGNALS:
    void file_processed(const QString& filename, bool success, const QString& message, const QString& category,
                        qint64 size);
    // A file the run left where it is on purpose, with the reason in words.
    void file_skipped(const QString& filename, const QString& message);
    // With auto-organize off: where the file would go (`category` empty when it would stay) and why.
    void file_previewed(const QString& filename, const QString& category, const QString& reason);
    void watch_folder_lost(const QString& reason);
    // Once, when the organizer halted because the store stopped recording; the run must end.
    void run_halted(const QString& message);

protected:
    void run() override;

private:
    std::shared_ptr<VovaDiverizuz> organizer_;
    std::shared_ptr<Planner> planner_;
    std::atomic<bool> running_{true};
    std::atomic<bool> auto_organize_{true};
    std::atomic<bool> halt_reported_{false};
    // run() sleeps on this until stop(): an idle watch wakes for nothing.
    std::mutex stop_mutex_;
    std::condition_variable stopped_;
};

// Batch mode: organizes a fixed list of files one after another, pausing 50 ms after each.
class BatchOrganizerThread final : public QThread {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BatchOrganizerThread)

public:
    BatchOrganizerThread(std::shared_ptr<VovaDiverizuz> organizer, QStringList files, QObject* parent = nullptr);

    // As OrganizerThread::stop: the file in hand is still organized, with what its analysis read.
    void stop();
    const QStringList& files() const { return files_; }
    // Files left in place on purpose so far; counted in neither success nor failed.
    int left_in_place_count() const { return left_in_place_.load(); }

Q_SIGNALS:
    void file_processed(const QString& filename, bool success, const QString& message, const QString& category,
                        qint64 size);
    void file_skipped(const QString& filename, const QString& message);
    void progress_update(int current, int total);
    // When the organizer halted because the store stopped recording; the batch ends after it.
    void run_halted(const QString& message);
    void batch_complete(int total, int success, int failed);

protected:
    void run() override;

private:
    std::shared_ptr<VovaDiverizuz> organizer_;
    const QStringList files_;
    std::atomic<bool> running_{true};
    std::atomic<int> left_in_place_{0};
};

} // namespace ordivane::ui
