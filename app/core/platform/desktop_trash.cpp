// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/core/platform/desktop_trash.h"

#include "app/core/platform/no_replace_move.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QUrl>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

namespace ordivane::platform {

TrashResult move_to_trash(const QString& path) {
    TrashResult result;
    QString in_trash;
    if (!QFile::moveToTrash(path, &in_trash) || in_trash.isEmpty()) {
        result.error = QFileInfo::exists(path) ? std::make_error_code(std::errc::operation_not_permitted)
                                               : std::make_error_code(std::errc::no_such_file_or_directory);
        return result;
    }
    result.trashed_path = in_trash;
    return result;
}

QString trash_entry_path(const QString& trashed_path) {
    const QFileInfo trashed(trashed_path);
#ifdef Q_OS_WIN
    // $Rxxxxxx.ext holds the data, $Ixxxxxx.ext beside it the original name and time.
    QString name = trashed.fileName();
    if (name.startsWith(QLatin1String("$R"))) {
        name[1] = QLatin1Char('I');
    }
    return trashed.dir().filePath(name);
#else
    // <trash>/files/<name> holds the data, <trash>/info/<name>.trashinfo says where it came from.
    QDir trash = trashed.dir();
    trash.cdUp();
    return trash.filePath(QStringLiteral("info/") + trashed.fileName() + QStringLiteral(".trashinfo"));
#endif
}

std::error_code restore_from_trash(const QString& trashed_path, const QString& original_path) {
    const QFileInfo trashed(trashed_path);
    if (!trashed.exists() && !trashed.isSymLink()) {
        return std::make_error_code(std::errc::no_such_file_or_directory);
    }
    QDir().mkpath(QFileInfo(original_path).absolutePath());
    if (const std::error_code error = rename_no_replace(trashed_path, original_path)) {
        return error;
    }
    // The file is back; an entry left behind would only make the trash list a ghost.
    QFile::remove(trash_entry_path(trashed_path));
    return {};
}

#ifdef Q_OS_WIN
QString find_in_trash(const QString&) {
    // The Recycle Bin's $I records are binary; a move cut short there is left to the user.
    return {};
}
#else
namespace {

// The trash folders a file at `path` may have gone to: the home trash, and the trash at the top
// of the file system that holds it ($topdir/.Trash/$uid, $topdir/.Trash-$uid).
QStringList trash_folders_for(const QString& path) {
    QStringList folders{QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                        QStringLiteral("/Trash")};
    const QString top = QStorageInfo(QFileInfo(path).absolutePath()).rootPath();
    if (!top.isEmpty()) {
        const QString uid = QString::number(::getuid());
        const QString root = top.endsWith(QLatin1Char('/')) ? top : top + QLatin1Char('/');
        folders << root + QStringLiteral(".Trash/") + uid << root + QStringLiteral(".Trash-") + uid;
    }
    return folders;
}

} // namespace

QString find_in_trash(const QString& original_path) {
    const QString wanted = QFileInfo(original_path).absoluteFilePath();
    QString found;
    QDateTime newest;
    for (const QString& folder : trash_folders_for(original_path)) {
        const QDir info_dir(folder + QStringLiteral("/info"));
        const QString top = QFileInfo(folder).absolutePath(); // a relative Path= is relative to it
        const QStringList entries =
            info_dir.entryList(QStringList{QStringLiteral("*.trashinfo")}, QDir::Files | QDir::Hidden);
        for (const QString& entry : entries) {
            QFile file(info_dir.filePath(entry));
            if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
                continue;
            }
            QString path;
            QDateTime deleted;
            for (const QByteArray& raw : file.readAll().split('\n')) {
                const QByteArray line = raw.trimmed();
                if (line.startsWith("Path=")) {
                    path = QUrl::fromPercentEncoding(line.mid(5));
                } else if (line.startsWith("DeletionDate=")) {
                    deleted = QDateTime::fromString(QString::fromLatin1(line.mid(13)), Qt::ISODate);
                }
            }
            if (!path.startsWith(QLatin1Char('/'))) {
                path = top + QLatin1Char('/') + path;
            }
            const QString data = folder + QStringLiteral("/files/") + entry.chopped(10); // ".trashinfo"
            if (QDir::cleanPath(path) != wanted || !QFileInfo::exists(data)) {
                continue;
            }
            if (found.isEmpty() || deleted > newest) {
                found = data;
                newest = deleted;
            }
        }
    }
    return found;
}
#endif

} // namespace ordivane::platform
