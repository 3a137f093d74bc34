// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/core/common/safe_move.h"

#include "app/core/common/file_suffix.h"

#include <QFile>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace ordivane {

bool MoveError::target_exists() const noexcept {
    return code_ == EEXIST;
}

namespace {

std::string native(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

QString join(const QString& folder, const QString& name) {
    if (folder.endsWith(QLatin1Char('/'))) {
        return folder + name;
    }
    return folder + QLatin1Char('/') + name;
}

QString folder_of(const QString& path) {
    const qsizetype cut = path.lastIndexOf(QLatin1Char('/'));
    if (cut < 0) {
        return QStringLiteral(".");
    }
    return cut == 0 ? QStringLiteral("/") : path.left(cut);
}

// Anything at the path, a dangling symbolic link included, counts as taken.
bool occupied(const QString& path) {
    struct stat st {};
    return ::lstat(native(path).c_str(), &st) == 0;
}

[[noreturn]] void fail(const QString& action, const QString& from, const QString& to, int code) {
    const QString text =
        QStringLiteral("Cannot %1 '%2' to '%3': %4").arg(action, from, to, QString::fromLocal8Bit(std::strerror(code)));
    throw MoveError(text.toStdString(), code);
}

// Puts `from` at `to` unless something is already there. Returns 0 or the errno value.
int rename_no_replace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    const int code = errno;
    if (code != EINVAL && code != ENOSYS && code != EOPNOTSUPP) {
        return code;
    }
    // The file system cannot rename without replacing: a hard link refuses an existing name too.
    if (::link(from.c_str(), to.c_str()) != 0) {
        return errno;
    }
    if (::unlink(from.c_str()) != 0) {
        const int unlink_code = errno;
        ::unlink(to.c_str());
        return unlink_code;
    }
    return 0;
}

void write_all(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw errno;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
}

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    // Closing reports write-back errors that would otherwise go unnoticed.
    int close() {
        const int rc = ::close(fd_);
        fd_ = -1;
        return rc == 0 ? 0 : errno;
    }

private:
    int fd_;
};

std::string random_tag() {
    static thread_local std::mt19937_64 engine{std::random_device{}()};
    static constexpr char digits[] = "0123456789abcdef";
    std::string tag(12, '0');
    for (char& c : tag) {
        c = digits[engine() % 16];
    }
    return tag;
}

// Copies the content, permission bits and access/modification times of `source` (a regular
// file or a symbolic link, which is recreated) to a new hidden file in `folder`, flushed to
// disk. Returns the copy's path. On failure nothing is left behind and MoveError is thrown.
QString copy_beside(const QString& source, const QString& folder, const QString& target_for_messages) {
    const std::string src = native(source);
    struct stat st {};
    if (::lstat(src.c_str(), &st) != 0) {
        fail(QStringLiteral("move"), source, target_for_messages, errno);
    }
    if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
        fail(QStringLiteral("move"), source, target_for_messages, EINVAL);
    }

    if (S_ISLNK(st.st_mode)) {
        std::vector<char> link(static_cast<size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
        const ssize_t length = ::readlink(src.c_str(), link.data(), link.size() - 1);
        if (length < 0) {
            fail(QStringLiteral("move"), source, target_for_messages, errno);
        }
        link[static_cast<size_t>(length)] = '\0';
        for (;;) {
            const QString temp =
                join(folder, QStringLiteral(".ordivane-move-%1").arg(QString::fromStdString(random_tag())));
            if (::symlink(link.data(), native(temp).c_str()) == 0) {
                return temp;
            }
            if (errno != EEXIST) {
                fail(QStringLiteral("copy"), source, temp, errno);
            }
        }
    }

    Fd in(::open(src.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0) {
        fail(QStringLiteral("copy"), source, target_for_messages, errno);
    }
    QString temp;
    int out_fd = -1;
    for (;;) {
        temp = join(folder, QStringLiteral(".ordivane-move-%1").arg(QString::fromStdString(random_tag())));
        out_fd = ::open(native(temp).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (out_fd >= 0) {
            break;
        }
        if (errno != EEXIST) {
            fail(QStringLiteral("copy"), source, temp, errno);
        }
    }
    Fd out(out_fd);
    const std::string temp_native = native(temp);
    try {
        std::vector<char> buffer(1 << 20);
        for (;;) {
            const ssize_t got = ::read(in.get(), buffer.data(), buffer.size());
            if (got < 0) {
                if (errno == EINTR) {
                    continue;
                }
                throw errno;
            }
            if (got == 0) {
                break;
            }
            write_all(out.get(), buffer.data(), static_cast<size_t>(got));
        }
        if (::fchmod(out.get(), st.st_mode & 07777) != 0) {
            throw errno;
        }
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        if (::futimens(out.get(), times) != 0) {
            throw errno;
        }
        if (::fsync(out.get()) != 0) {
            throw errno;
        }
        if (const int code = out.close(); code != 0) {
            throw code;
        }
    } catch (int code) {
        ::unlink(temp_native.c_str());
        fail(QStringLiteral("copy"), source, temp, code);
    }
    return temp;
}

void sync_folder(const QString& folder) {
    const int fd = ::open(native(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Finishes a cross-device move once the copy sits at `placed`: the source goes last, and if it
// cannot go, the copy goes instead so that exactly one file remains.
void remove_source_or_undo(const QString& source, const QString& placed) {
    sync_folder(folder_of(placed));
    if (::unlink(native(source).c_str()) != 0) {
        const int code = errno;
        ::unlink(native(placed).c_str());
        fail(QStringLiteral("move"), source, placed, code);
    }
}

// Probes free names for `name` in `folder` and renames `from` into the first one that is still
// free at the moment of the rename. Returns the name taken, or throws with the errno value.
QString place_unique(const std::string& from, const QString& folder, const QString& name, const MoveObserver& observer,
                     int& code) {
    for (;;) {
        const QString candidate = unique_path(folder, name);
        if (observer.after_probe) {
            observer.after_probe(candidate);
        }
        code = rename_no_replace(from, native(candidate));
        if (code == 0) {
            return candidate;
        }
        if (code != EEXIST) {
            return candidate;
        }
        // Taken since the probe: the next probe skips it.
    }
}

} // namespace

QString unique_path(const QString& folder, const QString& name) {
    const QString wanted = join(folder, name);
    if (!occupied(wanted)) {
        return wanted;
    }
    const QString suffix = file_suffix(name);
    const QString stem = name.left(name.size() - suffix.size());
    for (qint64 n = 1;; ++n) {
        const QString candidate = join(folder, stem + QLatin1Char('_') + QString::number(n) + suffix);
        if (!occupied(candidate)) {
            return candidate;
        }
    }
}

void move_file_exact(const QString& source, const QString& target, const MoveObserver& observer) {
    const int code = rename_no_replace(native(source), native(target));
    if (code == 0) {
        return;
    }
    if (code != EXDEV) {
        fail(QStringLiteral("move"), source, target, code);
    }
    const QString temp = copy_beside(source, folder_of(target), target);
    try {
        if (observer.after_copy) {
            observer.after_copy(temp);
        }
    } catch (...) {
        ::unlink(native(temp).c_str());
        throw;
    }
    if (const int place_code = rename_no_replace(native(temp), native(target)); place_code != 0) {
        ::unlink(native(temp).c_str());
        fail(QStringLiteral("move"), source, target, place_code);
    }
    remove_source_or_undo(source, target);
}

QString move_file_unique(const QString& source, const QString& folder, const QString& name,
                         const MoveObserver& observer) {
    const std::string src = native(source);
    int code = 0;
    const QString direct = place_unique(src, folder, name, observer, code);
    if (code == 0) {
        return direct;
    }
    if (code != EXDEV) {
        fail(QStringLiteral("move"), source, direct, code);
    }

    const QString temp = copy_beside(source, folder, join(folder, name));
    QString placed;
    try {
        if (observer.after_copy) {
            observer.after_copy(temp);
        }
        placed = place_unique(native(temp), folder, name, observer, code);
    } catch (...) {
        ::unlink(native(temp).c_str());
        throw;
    }
    if (code != 0) {
        ::unlink(native(temp).c_str());
        fail(QStringLiteral("move"), source, placed, code);
    }
    remove_source_or_undo(source, placed);
    return placed;
}

} // namespace ordivane
