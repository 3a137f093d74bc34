// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/core/organizer/backup.h"

#include "app/core/common/safe_move.h"
#include "app/core/organizer/duplicate_detector.h"
#include "app/core/platform/file_metadata.h"
#include "app/core/platform/portable_copy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QScopeGuard>

#include <exception>

namespace ordivane {

namespace {

[[noreturn]] void fail(const QString& name, const QString& reason) {
    throw BackupError(QStringLiteral("Backup of %1 failed: %2").arg(name, reason).toStdString());
}

QString error_text(const std::error_code& error) {
    return QString::fromLocal8Bit(error.message());
}

// A hidden name of its own beside where the copy will live; the copy creates it exclusively,
// so a name another copy took is simply tried again.
QString temporary_name(const QString& folder) {
    return QDir(folder).filePath(
        QStringLiteral(".ordivane-backup-%1").arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0')));
}

} // namespace

QString back_up_file(const QString& source, const QString& folder, const QString& name, qint64 size,
                     const std::optional<QString>& digest) {
    if (!QDir().mkpath(folder)) {
        fail(name, QStringLiteral("cannot create the folder %1").arg(folder));
    }
    platform::FileMetadata metadata;
    if (const std::error_code error = platform::read_metadata(source, metadata)) {
        fail(name, error_text(error));
    }
    QString copied;
    for (int attempt = 0;; ++attempt) {
        copied = temporary_name(folder);
        const std::error_code error = platform::copy_file_exclusive(source, copied, metadata);
        if (!error) {
            break;
        }
        if (error != std::errc::file_exists || attempt >= 10) {
            fail(name, QStringLiteral("cannot write in %1: %2").arg(folder, error_text(error)));
        }
    }
    // Until it has its name, the copy is ours to remove again.
    auto remove_copy = qScopeGuard([&] { platform::remove_file(copied); });

    // Read back from the disk: the copy must be the file, byte for byte, before the file moves.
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
        remove_copy.dismiss();
        return placed;
    } catch (const std::exception& error) {
        fail(name, QString::fromUtf8(error.what()));
    }
}

} // namespace ordivane
