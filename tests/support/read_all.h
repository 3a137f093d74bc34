// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// A file's bytes, for comparing what a test left on disk.

#include <QByteArray>
#include <QFile>
#include <QString>

namespace ordivane::test {

// The whole file, or "<missing>" when it cannot be read: never equal to any content a test wrote.
inline QByteArray read_all(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace ordivane::test
