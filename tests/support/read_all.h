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

// A text file the program writes in the platform's line ending ("\r\n" on Windows), with "\n"
// for every line end, or "<mixed line ends>" when some line ends differ from the platform's.
inline QByteArray read_text_lines(const QString& path) {
    QByteArray text = read_all(path);
#if defined(Q_OS_WIN)
    if (text.count("\r\n") != text.count('\n')) {
        return QByteArray("<mixed line ends>");
    }
    text.replace("\r\n", "\n");
#endif
    return text;
}

} // namespace ordivane::test
