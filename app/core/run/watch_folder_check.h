// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// What Start has to say about a watch folder before a run begins: whether it is there to be
// watched, whether it has to be made first, whether something in the way makes it impossible,
// and whether it is a folder whose files the user almost certainly does not want sorted (the home
// folder, the root folder, a folder of the operating system).

#include <QString>
#include <QStringList>

namespace ordivane {

struct WatchFolderCheck {
    enum class State {
        usable,       // an existing folder
        missing,      // nothing there yet; it can be made
        not_a_folder, // a file (or another non-folder) is at the path itself
        blocked,      // a file is where one of its parent folders would have to be
    };
    enum class Kind { ordinary, home, root, system };

    State state = State::usable;
    Kind kind = Kind::ordinary;
    QString blocker; // with `blocked`: the file in the way
};

// The folders of the operating system a run must not sort without asking, each with everything
// below it: /usr, /etc, C:/Windows, ... (absolute, '/'-separated).
QStringList system_folders();
// The folders that hold homes and mounted drives (/home, /media, ...): system folders themselves,
// not what is below them.
QStringList system_parent_folders();

// Judges `path` (absolute) against `home` (the user's home folder). Links are followed, so a
// link to the home folder is the home folder. `temporary` (the system's folder for temporary
// files) is never a system folder, even where it lies below one.
WatchFolderCheck check_watch_folder(const QString& path, const QString& home, const QString& temporary);

} // namespace ordivane
