// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// Every file under a folder, hidden ones included, for comparing what a test left on disk.

#include <QDir>
#include <QDirIterator>
#include <QString>
#include <QStringList>

namespace ordivane::test {

// Paths relative to `folder`, sorted.
inline QStringList files_below(const QString& folder) {
    QStringList found;
    const QDir root(folder);
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        found << root.relativeFilePath(it.next());
    }
    found.sort();
    return found;
}

} // namespace ordivane::test
