// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/core/watcher/directory_notifier.h"

#include <QDir>
#include <QFileInfo>

namespace ordivane {

// Decides which folders a recursive watch covers and lists them. Exclusions are stored cleaned and
// excluded() cleans its argument too, so plain string comparison suffices; subfolders_below()
// takes such a test as a callback. Each call replaces the earlier list.
void DirectoryNotifier::set_excluded_folders(const QStringList& folders, bool hidden_too) {
    hidden_excluded_ = hidden_too;
    excluded_.clear();
    for (const QString& folder : folders) {
        // An empty entry would turn into the prefix "/" in excluded() and shut out every absolute
        // path.
        if (!folder.isEmpty()) {
            excluded_.append(QDir::cleanPath(folder));
        }
    }
}

bool is_hidden_folder(const QString& folder) {
    const QString name = QFileInfo(QDir::cleanPath(folder)).fileName();
    return name.startsWith(QLatin1Char('.')) && name != QLatin1String(".") && name != QLatin1String("..");
}

bool DirectoryNotifier::excluded(const QString& folder) const {
    const QString path = QDir::cleanPath(folder);
    if (hidden_excluded_ && is_hidden_folder(path)) {
        return true;
    }
    for (const QString& skip : excluded_) {
        // The added slash keeps "/a/out" from excluding "/a/output"; an entry such as "/" already
        // ends in one, and a second would spoil the match.
        if (path == skip || path.startsWith(skip.endsWith(QLatin1Char('/')) ? skip : skip + QLatin1Char('/'))) {
            return true;
        }
    }
    return false;
}

QStringList subfolders_below(const QString& folder, const std::function<bool(const QString&)>& excluded) {
    QStringList found;
    QStringList queue{QDir::cleanPath(folder)};
    while (!queue.isEmpty()) {
        const QString current = queue.takeFirst();
        const QFileInfoList entries =
            QDir(current).entryInfoList(QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QFileInfo& entry : entries) {
            // A link to a folder could lead out of the tree or round in a circle.
            if (entry.isSymLink()) {
                continue;
            }
            const QString path = current + QLatin1Char('/') + entry.fileName();
            // A skipped folder is never queued, so nothing below it is listed either.
            if (excluded && excluded(path)) {
                continue;
            }
            found.append(path);
            queue.append(path);
        }
    }
    return found;
}

} // namespace ordivane
