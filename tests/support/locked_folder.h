// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// A folder nobody may add to or remove from for as long as the guard lives. Permission bits
// alone do not stop root, so when running as root the folder is also marked immutable.
// Elsewhere than on Linux the guard locks nothing and says so through effective(): on Windows
// only an access control list could, and Wine does not enforce those.

#include <QFile>
#include <QString>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace ordivane::test {

#ifndef Q_OS_LINUX

class LockedFolder {
public:
    explicit LockedFolder(const QString&) {}
    LockedFolder(const LockedFolder&) = delete;
    LockedFolder& operator=(const LockedFolder&) = delete;
    bool effective() const { return false; }
};

#else

class LockedFolder {
public:
    explicit LockedFolder(const QString& folder) : folder_(folder) {
        const QByteArray path = QFile::encodeName(folder_);
        ::chmod(path.constData(), 0555);
        if (::geteuid() == 0) {
            immutable_ = set_immutable(true);
        }
        // Holds only if creating a file inside really fails.
        const QByteArray probe = QFile::encodeName(folder_ + QStringLiteral("/.lock-probe"));
        const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd >= 0) {
            ::close(fd);
            ::unlink(probe.constData());
        } else {
            effective_ = true;
        }
    }
    ~LockedFolder() {
        if (immutable_) {
            set_immutable(false);
        }
        ::chmod(QFile::encodeName(folder_).constData(), 0755);
    }
    LockedFolder(const LockedFolder&) = delete;
    LockedFolder& operator=(const LockedFolder&) = delete;

    bool effective() const { return effective_; }

private:
    bool set_immutable(bool on) const {
        const int fd = ::open(QFile::encodeName(folder_).constData(), O_RDONLY | O_DIRECTORY);
        if (fd < 0) {
            return false;
        }
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (done) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return done;
    }

    QString folder_;
    bool immutable_ = false;
    bool effective_ = false;
};

#endif

} // namespace ordivane::test
