// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// A symbolic link for a test. QFile::link makes a shell shortcut (a plain ".lnk" file) on
// Windows, which no part of the program counts as a link; a real link there needs the right to
// make one (developer mode or elevation), and Wine's CreateSymbolicLinkW reports success without
// making anything. Where no link can be made the case cannot exist, so it is skipped.

#include "app/core/platform/native_path.h"

#include <QFile>
#include <QString>
#include <QtTest>

#include <filesystem>
#include <system_error>

namespace ordivane::test {

// Whether `link` now is a symbolic link to `target` (made as given, relative or absolute).
inline bool make_symlink(const QString& target, const QString& link) {
#if defined(Q_OS_WIN)
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path to = platform::native_path(target);
    const fs::path at = platform::native_path(link);
    const fs::path resolved = to.is_absolute() ? to : at.parent_path() / to;
    if (fs::is_directory(resolved, error)) {
        fs::create_directory_symlink(to, at, error);
    } else {
        fs::create_symlink(to, at, error);
    }
    return !error && fs::is_symlink(fs::symlink_status(at, error));
#else
    return QFile::link(target, link);
#endif
}

} // namespace ordivane::test

#if defined(Q_OS_WIN)
#define MAKE_SYMLINK_OR_SKIP(target, link)                                                                             \
    do {                                                                                                               \
        if (!ordivane::test::make_symlink((target), (link))) {                                                         \
            QSKIP("this system makes no symbolic link here (Windows needs the right to make one; Wine makes none)");   \
        }                                                                                                              \
    } while (false)
#else
#define MAKE_SYMLINK_OR_SKIP(target, link) QVERIFY(ordivane::test::make_symlink((target), (link)))
#endif
