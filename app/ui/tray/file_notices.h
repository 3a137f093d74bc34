// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// The notifications of a continuous run's files, a burst at a time: the files organized within
// a short while of the first one are told in one notification ("Organized 300 files"), not one
// each. A single file keeps its own words ("report.pdf -> Documents").

#include <QObject>
#include <QString>

#include <chrono>

class QTimer;

namespace ordivane::ui {

class FileNotices final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FileNotices)

public:
    // `gather`: how long after a burst's first file the notification goes out.
    explicit FileNotices(std::chrono::milliseconds gather, QObject* parent = nullptr);

    void add(const QString& file_name, bool success, const QString& category);
    // Sends what is gathered now (nothing when nothing is).
    void flush();
    // Forgets what is gathered (the run ended and its own notification says so).
    void clear();

Q_SIGNALS:
    // `warning`: some file of the burst could not be organized.
    void notice(const QString& title, const QString& text, bool warning);

private:
    QTimer* timer_;
    int organized_ = 0;
    int failed_ = 0;
    QString only_name_;     // the file, while the burst holds one
    QString only_category_; // its category, when organized
};

} // namespace ordivane::ui
