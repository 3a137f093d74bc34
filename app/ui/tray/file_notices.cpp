// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/ui/tray/file_notices.h"

#include <QTimer>

namespace ordivane::ui {

// Counts finished files and turns each burst into one notice. The first add() starts a single-shot
// timer, later ones only raise the counts, and the timeout runs flush(), which words the notice by
// how many files succeeded and failed. Both flush() and clear() stop the timer and reset the
// burst.
FileNotices::FileNotices(std::chrono::milliseconds gather, QObject* parent)
    : QObject(parent), timer_(new QTimer(this)) {
    timer_->setObjectName(QStringLiteral("file_notices_timer"));
    timer_->setSingleShot(true);
    timer_->setInterval(gather);
    connect(timer_, &QTimer::timeout, this, &FileNotices::flush);
}

void FileNotices::add(const QString& file_name, bool success, const QString& category) {
    (success ? organized_ : failed_) += 1;
    // The second file of a burst blanks the name, as the notice then gives counts only.
    only_name_ = organized_ + failed_ == 1 ? file_name : QString();
    only_category_ = category;
    // A running timer is not restarted, so a steady stream of files cannot postpone the notice.
    if (!timer_->isActive()) {
        timer_->start();
    }
}

void FileNotices::flush() {
    timer_->stop();
    const int organized = organized_;
    const int failed = failed_;
    const QString name = only_name_;
    const QString category = only_category_;
    // Reset before emitting, so a file added by a receiver of the signal starts a new burst.
    clear();
    if (organized + failed == 0) {
        return;
    }
    if (organized + failed == 1) {
        if (organized == 1) {
            Q_EMIT notice(tr("File Organized"), QStringLiteral("%1 -> %2").arg(name, category), false);
        } else {
            Q_EMIT notice(tr("Error"), tr("Failed to organize: %1").arg(name), true);
        }
        return;
    }
    if (organized == 0) {
        Q_EMIT notice(tr("Error"), tr("Failed to organize %1 files").arg(failed), true);
        return;
    }
    QString text = tr("Organized %1 files").arg(organized);
    if (organized == 1) {
        text = tr("Organized 1 file");
    }
    if (failed > 0) {
        text += QLatin1String("; ") +
                (failed == 1 ? tr("1 could not be organized") : tr("%1 could not be organized").arg(failed));
    }
    Q_EMIT notice(tr("Files Organized"), text, failed > 0);
}

void FileNotices::clear() {
    timer_->stop();
    organized_ = 0;
    failed_ = 0;
    only_name_.clear();
    only_category_.clear();
}

} // namespace ordivane::ui
