// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/core/platform/desktop_trash.h"

#include "app/core/platform/no_replace_move.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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

} // namespace ordivane::platform
