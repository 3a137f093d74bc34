// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// Takes the place of the system for the file: URLs the program asks it to open (the folder
// commands on Windows go to the shell that way): each local path asked for is appended to a
// record file, one a line. Restores the system's handling when it ends.

#include <QObject>
#include <QString>
#include <QUrl>

namespace ordivane::test {

class UrlOpenRecorder final : public QObject {
    Q_OBJECT

public:
    explicit UrlOpenRecorder(QString record);
    ~UrlOpenRecorder() override;
    UrlOpenRecorder(const UrlOpenRecorder&) = delete;
    UrlOpenRecorder& operator=(const UrlOpenRecorder&) = delete;

public Q_SLOTS:
    void open(const QUrl& url);

private:
    QString record_;
};

} // namespace ordivane::test
