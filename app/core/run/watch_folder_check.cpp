// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/core/run/watch_folder_check.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace ordivane {

namespace {

// The path with its links resolved as far as it exists, '/'-separated and without a trailing
// separator (except for a root).
QString resolved(const QString& path) {
    // Settles separators and dot parts as text before the disk is asked, so a path that cannot be
    // resolved further still comes back in one uniform form.
    const QString clean = QDir::cleanPath(QDir::fromNativeSeparators(path));
    const QFileInfo info(clean);
    if (info.exists()) {
        return info.canonicalFilePath();
    }
    // The nearest existing parent decides where the rest would be made.
    QString rest;
    // Climbs from the full path towards the root, collecting the missing names in rest. With
    // /home/u/link pointing to /data, the missing /home/u/link/new/a stops at the link with rest
    // "new/a" and gives /data/new/a.
    QString existing = clean;
    while (!QFileInfo::exists(existing)) {
        const QString parent = QFileInfo(existing).path();
        // A root is its own parent, so a missing drive would keep the loop going without this
        // exit.
        if (parent == existing) {
            return clean;
        }
        // Names are met from the last to the first, so each goes in front: "a", then "new/a".
        rest = QFileInfo(existing).fileName() + (rest.isEmpty() ? QString() : QStringLiteral("/") + rest);
        existing = parent;
    }
    // When the existing parent is a root, the join doubles the separator ("/" + "/" + "new");
    // cleaning makes it "/new".
    return QDir::cleanPath(QFileInfo(existing).canonicalFilePath() + QLatin1Char('/') + rest);
}

// Compares text only, so both paths must already be resolved the same way.
bool same_or_below(const QString& path, const QString& folder) {
    const Qt::CaseSensitivity cs = QDir::separator() == QLatin1Char('\\') ? Qt::CaseInsensitive : Qt::CaseSensitive;
    if (path.compare(folder, cs) == 0) {
        return true;
    }
    // The closing separator keeps /usr from matching /usrdata. A root already ends with one, and a
    // second would match nothing below it.
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    return path.startsWith(prefix, cs);
}

bool is_root(const QString& path) {
    // "/" here; "C:/" (or "C:") where folders have drives.
    return path == QLatin1String("/") || (path.size() <= 3 && path.size() >= 2 && path.at(1) == QLatin1Char(':'));
}

} // namespace

// Each entry stands for itself and everything below it, and is compared with a path whose links
// are already resolved.
QStringList system_folders() {
    return {QStringLiteral("/bin"),
            QStringLiteral("/boot"),
            QStringLiteral("/dev"),
            QStringLiteral("/etc"),
            QStringLiteral("/lib"),
            QStringLiteral("/lib32"),
            QStringLiteral("/lib64"),
            QStringLiteral("/libx32"),
            QStringLiteral("/proc"),
            QStringLiteral("/root"),
            QStringLiteral("/sbin"),
            QStringLiteral("/sys"),
            QStringLiteral("/usr"),
            QStringLiteral("/var"),
            QStringLiteral("/System"),
            QStringLiteral("/Library"),
            QStringLiteral("/Applications"),
            QStringLiteral("C:/Windows"),
            QStringLiteral("C:/Program Files"),
            QStringLiteral("C:/Program Files (x86)"),
            QStringLiteral("C:/ProgramData")};
}

QStringList system_parent_folders() {
    // Only the folders themselves: below them are the users' homes and the mounted drives, where
    // a watch folder is at home.
    return {QStringLiteral("/home"),  QStringLiteral("/run"),     QStringLiteral("/media"),  QStringLiteral("/mnt"),
            QStringLiteral("/Users"), QStringLiteral("/Volumes"), QStringLiteral("C:/Users")};
}

// Answers two independent questions: state says whether the folder is there or could be made, kind
// whether its place is a special one. An empty home or temporary skips the tests that need it.
WatchFolderCheck check_watch_folder(const QString& path, const QString& home, const QString& temporary) {
    WatchFolderCheck check;
    const QString clean = QDir::cleanPath(QDir::fromNativeSeparators(path));
    const QFileInfo info(clean);
    if (info.exists()) {
        check.state = info.isDir() ? WatchFolderCheck::State::usable : WatchFolderCheck::State::not_a_folder;
    } else {
        check.state = WatchFolderCheck::State::missing;
        // The nearest existing ancestor decides: for /data/a.txt/in, where a.txt is a file, the
        // state is blocked and the blocker is /data/a.txt. If it is a folder, the state stays
        // missing.
        for (QString parent = info.path(); !parent.isEmpty(); parent = QFileInfo(parent).path()) {
            const QFileInfo above(parent);
            if (above.exists()) {
                if (!above.isDir()) {
                    check.state = WatchFolderCheck::State::blocked;
                    check.blocker = QDir::toNativeSeparators(parent);
                }
                break;
            }
            if (QFileInfo(parent).path() == parent) {
                break;
            }
        }
    }

    // The place is judged by where links lead, so a link in the home that points to /etc counts as
    // /etc, even for a folder not made yet.
    const QString where = resolved(clean);
    if (is_root(where)) {
        check.kind = WatchFolderCheck::Kind::root;
    } else if (!home.isEmpty() && where == resolved(home)) {
        // Only the home itself gets this kind; a folder inside it goes on to the tests below.
        check.kind = WatchFolderCheck::Kind::home;
    } else if (temporary.isEmpty() || !same_or_below(where, resolved(temporary))) {
        // Reached only outside the temporary folder, which may itself lie below a system folder
        // such as /var.
        const QStringList below = system_folders();
        const QStringList exact = system_parent_folders();
        const bool in_home = !home.isEmpty() && same_or_below(where, resolved(home));
        // /usr/share matches through its parent /usr, while /home matches only as itself, so
        // /home/ann/in is not system.
        const bool system = std::any_of(below.begin(), below.end(),
                                        [&](const QString& folder) { return same_or_below(where, folder); }) ||
                            exact.contains(where);
        // A home kept below a system folder (root's /root) is the user's own.
        if (system && !in_home) {
            check.kind = WatchFolderCheck::Kind::system;
        }
    }
    return check;
}

} // namespace ordivane
