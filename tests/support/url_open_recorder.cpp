// SPDX-License-Identifier: LicenseRef-Proprietary
#include "tests/support/url_open_recorder.h"

#include <QDesktopServices>
#include <QFile>

namespace ordivane::test {

// Registers this object for the file scheme, so QDesktopServices::openUrl calls open() instead of
// the system. The slot is found by its name as a string, so renaming it means changing both.
UrlOpenRecorder::UrlOpenRecorder(QString record) : record_(std::move(record)) {
    QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open");
}

UrlOpenRecorder::~UrlOpenRecorder() {
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

void UrlOpenRecorder::open(const QUrl& url) {
    QFile file(record_);
    if (file.open(QIODevice::Append)) {
        file.write(url.toLocalFile().toUtf8() + '\n');
    }
}

} // namespace ordivane::test
