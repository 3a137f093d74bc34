// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/core/organizer/backup.h"

#include "app/core/common/safe_move.h"
#include "app/core/organizer/duplicate_detector.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <unistd.h>

#include <exception>

namespace ordivane {

namespace {

constexpr qint64 BLOCK = 64 * 1024;

[[noreturn]] void fail(const QString& name, const QString& reason) {
    throw BackupError(QStringLiteral("Backup of %1 failed: %2").arg(name, reason).toStdString());
}

// Writes the source's bytes, permission bits and modification time into `copy`.
void copy_content(const QString& source, QTemporaryFile& copy, const QString& name) {
    QFile input(source);
    if (!input.open(QIODevice::ReadOnly)) {
        fail(name, input.errorString());
    }
    QByteArray block;
    while (!input.atEnd()) {
        block = input.read(BLOCK);
        if (block.isEmpty() && input.error() != QFileDevice::NoError) {
            fail(name, input.errorString());
        }
        if (copy.write(block) != block.size()) {
            fail(name, copy.errorString());
        }
    }
    if (!copy.flush() || ::fsync(copy.handle()) != 0) {
        fail(name, copy.errorString());
    }
    const QFileInfo info(source);
    copy.setPermissions(info.permissions());
    copy.setFileTime(info.lastModified(), QFileDevice::FileModificationTime);
    copy.close();
}

} // namespace

QString back_up_file(const QString& source, const QString& folder, const QString& name, qint64 size,
                     const std::optional<QString>& digest) {
    if (!QDir().mkpath(folder)) {
        fail(name, QStringLiteral("cannot create the folder %1").arg(folder));
    }
    QTemporaryFile copy(QDir(folder).filePath(QStringLiteral(".ordivane-backup-XXXXXX")));
    if (!copy.open()) {
        fail(name, QStringLiteral("cannot write in %1: %2").arg(folder, copy.errorString()));
    }
    copy_content(source, copy, name);

    const QString copied = copy.fileName();
    const qint64 copied_size = QFileInfo(copied).size();
    if (copied_size != size) {
        fail(name, QStringLiteral("the copy holds %1 bytes, the file %2").arg(copied_size).arg(size));
    }
    try {
        const DuplicateDetector fingerprint;
        const QString expected = digest ? *digest : fingerprint.compute_hash(source);
        if (fingerprint.compute_hash(copied) != expected) {
            fail(name, QStringLiteral("the copy's SHA-256 differs from the file's"));
        }
    } catch (const BackupError&) {
        throw;
    } catch (const std::exception& error) {
        fail(name, QString::fromUtf8(error.what()));
    }

    try {
        const QString placed = move_file_unique(copied, folder, name);
        copy.setAutoRemove(false); // it lives on under its own name now
        return placed;
    } catch (const std::exception& error) {
        fail(name, QString::fromUtf8(error.what()));
    }
}

} // namespace ordivane
