// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/ui/common/folder_opener.h"

#include "app/core/common/logger.h"
#include "app/ui/common/dialog_service.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#ifdef Q_OS_WIN
#include <QDesktopServices>
#include <QUrl>
#endif

namespace ordivane::ui {

bool FolderOpener::open(const QString& folder_path) {
    if (!QFileInfo::exists(folder_path)) {
        dialogs_.warning(parent_, QStringLiteral("Folder Not Found"),
                         QStringLiteral("The folder does not exist:\n%1").arg(folder_path));
        return false;
    }
    const QString error = start_opener(folder_path);
    if (!error.isEmpty()) {
        app_logger().error("Failed to open folder: {}", error.toStdString());
        dialogs_.warning(parent_, QStringLiteral("Error"), QStringLiteral("Failed to open folder:\n%1").arg(error));
        return false;
    }
    return true;
}

QString FolderOpener::opener_program() {
#if defined(Q_OS_WIN)
    return {};
#elif defined(Q_OS_MACOS)
    return QStringLiteral("open");
#else
    return QStringLiteral("xdg-open");
#endif
}

QString FolderOpener::start_opener(const QString& folder_path) {
#ifdef Q_OS_WIN
    // The shell's default action for a folder is the file manager.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder_path))) {
        return QStringLiteral("the shell could not open the folder");
    }
    return {};
#else
    const QString program = opener_program();
    // Looked up first: starting a program that is not there only says "execv: No such file or
    // directory", which names neither the program nor the cure.
    if (QStandardPaths::findExecutable(program).isEmpty()) {
#ifdef Q_OS_MACOS
        return QStringLiteral("the program \"%1\" was not found").arg(program);
#else
        return QStringLiteral("the program \"%1\" was not found; install the package xdg-utils, which provides it")
            .arg(program);
#endif
    }
    // The path is one argument of its own: no shell ever sees it. Detached, because an opener
    // may stay in the foreground as the file manager itself; waiting for it would freeze the
    // window, and it must outlive the application.
    QProcess process;
    process.setProgram(program);
    process.setArguments({folder_path});
    process.setStandardInputFile(QProcess::nullDevice());
    if (!process.startDetached()) {
        return QStringLiteral("could not start \"%1\": %2").arg(program, process.errorString());
    }
    return {};
#endif
}

} // namespace ordivane::ui
