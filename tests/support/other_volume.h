// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// A folder on a different file system than the test's temporary folders, for moves that must
// cross devices. As root it is a small tmpfs mounted for the test alone (and unmounted after);
// otherwise a folder in /dev/shm when that is another device. valid() says whether either
// worked, reason() why not. On Windows it is a folder in /dev/shm as Wine shows it (on the
// current drive, Z:, which is the whole Linux file system) when a rename into it has to cross
// volumes; on Windows itself there is no such folder, and the tests that need one skip.

#include "app/core/platform/no_replace_move.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <memory>
#include <system_error>

namespace ordivane::test {

// Whether a rename from `from_folder` to `to_folder` has to cross volumes, asked of the system
// itself with a probe file (device numbers say nothing under Wine, where every folder is on Z:).
inline bool rename_crosses_volumes(const QString& from_folder, const QString& to_folder) {
    const QString probe = QDir(from_folder).filePath(QStringLiteral(".volume-probe"));
    const QString landed = QDir(to_folder).filePath(QStringLiteral(".volume-probe"));
    {
        QFile file(probe);
        if (!file.open(QIODevice::WriteOnly)) {
            return false;
        }
    }
    const std::error_code code = platform::rename_no_replace(probe, landed);
    QFile::remove(probe);
    QFile::remove(landed);
    return code == std::errc::cross_device_link;
}

#ifdef Q_OS_WIN

class OtherVolume {
public:
    explicit OtherVolume(const QString& near, const QString& = QString())
        : shm_(QStringLiteral("/dev/shm/ordivane-volume-XXXXXX")) {
        if (!shm_.isValid()) {
            reason_ = QStringLiteral("no second volume: /dev/shm does not exist (not running under Wine)");
            return;
        }
        if (rename_crosses_volumes(near, shm_.path())) {
            folder_ = shm_.path();
        } else {
            reason_ = QStringLiteral("no second volume: /dev/shm is on the test's own volume");
        }
    }
    OtherVolume(const OtherVolume&) = delete;
    OtherVolume& operator=(const OtherVolume&) = delete;

    bool valid() const { return !folder_.isEmpty(); }
    QString reason() const { return reason_; }
    bool is_private_mount() const { return false; }
    const QString& folder() const { return folder_; }

private:
    QTemporaryDir shm_;
    QString folder_;
    QString reason_;
};

#else

inline dev_t device_of_path(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_dev : dev_t(0);
}

class OtherVolume {
public:
    // `near` is a folder on the test's own file system.
    explicit OtherVolume(const QString& near, const QString& size = QStringLiteral("64m")) {
        if (::geteuid() == 0) {
            mount_point_ = std::make_unique<QTemporaryDir>();
            const QString point = mount_point_->path();
            if (QProcess::execute(QStringLiteral("mount"),
                                  {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                   QStringLiteral("size=") + size, QStringLiteral("tmpfs"), point}) == 0) {
                mounted_ = true;
                folder_ = point + QStringLiteral("/volume");
                QDir().mkpath(folder_);
            }
        }
        if (!mounted_) {
            shm_ = std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/ordivane-volume-XXXXXX"));
            if (shm_->isValid()) {
                folder_ = shm_->path();
            }
        }
        if (folder_.isEmpty()) {
            reason_ = QStringLiteral("no tmpfs could be mounted (not root) and /dev/shm is not writable");
        } else if (device_of_path(folder_) == device_of_path(near)) {
            reason_ = QStringLiteral("no second file system: not root, and /dev/shm is on the same device");
            folder_.clear();
        }
    }
    ~OtherVolume() {
        if (mounted_) {
            const QString point = mount_point_->path();
            if (QProcess::execute(QStringLiteral("umount"), {point}) != 0) {
                QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), point});
            }
        }
    }
    OtherVolume(const OtherVolume&) = delete;
    OtherVolume& operator=(const OtherVolume&) = delete;

    bool valid() const { return !folder_.isEmpty(); }
    QString reason() const { return reason_; }
    bool is_private_mount() const { return mounted_; }
    const QString& folder() const { return folder_; }

private:
    std::unique_ptr<QTemporaryDir> mount_point_;
    std::unique_ptr<QTemporaryDir> shm_;
    bool mounted_ = false;
    QString folder_;
    QString reason_;
};

#endif

} // namespace ordivane::test
