// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// A real FUSE file system for one test: bindfs shows `source` at `point` through the FUSE
// kernel module, the way a network share mounted with sshfs or a desktop's SMB mount is seen.
// The kernel's notifier sees nothing of what is written into `source` behind the mount's back.
// valid() says whether the mount was made, reason() why not (no bindfs, no /dev/fuse, no
// permission to use it, a mount that failed or is not FUSE); the destructor unmounts it, so a
// failed check still leaves no mount behind. Linux only; elsewhere it is never valid.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#ifdef Q_OS_LINUX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/vfs.h>
#include <unistd.h>
#endif

namespace ordivane::test {

class FuseMount {
public:
    FuseMount(const QString& source, const QString& point) : point_(point) {
#ifdef Q_OS_LINUX
        const QString bindfs = QStandardPaths::findExecutable(QStringLiteral("bindfs"));
        if (bindfs.isEmpty()) {
            reason_ = QStringLiteral("bindfs is not installed (scripts/install-deps installs it)");
            return;
        }
        const int fuse = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
        if (fuse < 0) {
            reason_ =
                QStringLiteral("/dev/fuse cannot be opened here: %1").arg(QString::fromLocal8Bit(strerror(errno)));
            return;
        }
        ::close(fuse);
        QProcess mount;
        mount.setProcessChannelMode(QProcess::MergedChannels);
        mount.start(bindfs, {source, point});
        if (!mount.waitForFinished(60000) || mount.exitStatus() != QProcess::NormalExit || mount.exitCode() != 0) {
            mount.kill();
            reason_ = QStringLiteral("bindfs could not mount %1: %2")
                          .arg(point, QString::fromLocal8Bit(mount.readAll()).trimmed());
            return;
        }
        mounted_ = true;
        struct statfs info {};
        constexpr long fuse_magic = 0x65735546;
        if (::statfs(QFile::encodeName(point).constData(), &info) != 0 || info.f_type != fuse_magic) {
            reason_ = QStringLiteral("%1 is mounted but not seen as a FUSE file system").arg(point);
        }
#else
        reason_ = QStringLiteral("FUSE mounts are made with bindfs on Linux only");
#endif
    }
    ~FuseMount() {
        if (!mounted_) {
            return;
        }
        // A lazy unmount as the last resort: the test's folder must not keep a mount when it
        // is removed.
        if (QProcess::execute(QStringLiteral("fusermount"), {QStringLiteral("-u"), point_}) != 0 &&
            QProcess::execute(QStringLiteral("umount"), {point_}) != 0) {
            QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), point_});
        }
    }
    FuseMount(const FuseMount&) = delete;
    FuseMount& operator=(const FuseMount&) = delete;

    bool valid() const {
        return mounted_ && reason_.isEmpty();
    }
    QString reason() const {
        return reason_;
    }

private:
    QString point_;
    QString reason_;
    bool mounted_ = false;
};

} // namespace ordivane::test
