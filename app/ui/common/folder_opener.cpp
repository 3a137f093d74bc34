// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/ui/common/folder_opener.h"

#include "app/core/common/logger.h"
#include "app/ui/common/dialog_service.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QWidget>

#ifdef Q_OS_WIN
#include <QDesktopServices>
#include <QUrl>
#endif

namespace ordivane::ui {

bool FolderOpener::open(const QString& folder_path) {
    if (!QFileInfo::exists(folder_path)) {
        dialogs_.warning(parent_, QCoreApplication::translate("ordivane::ui::FolderOpener", "Folder Not Found"),
                         QCoreApplication::translate("ordivane::ui::FolderOpener", "The folder does not exist:\n%1")
                             .arg(folder_path));
        return false;
    }
    const QString error = start_opener(folder_path);
    if (!error.isEmpty()) {
        report_failure(dialogs_, parent_, error);
        return false;
    }
    return true;
}

void FolderOpener::report_failure(DialogService& dialogs, QWidget* parent, const QString& error) {
    app_logger().error("Failed to open folder: {}", error.toStdString());
    dialogs.warning(parent, QCoreApplication::translate("ordivane::ui::FolderOpener", "Error"),
                    QCoreApplication::translate("ordivane::ui::FolderOpener", "Failed to open folder:\n%1").arg(error));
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
        return QCoreApplication::translate("ordivane::ui::FolderOpener", "the shell could not open the folder");
    }
    return {};
#else
    const QString program = opener_program();
    // Looked up first: starting a program that is not there only says "execv: No such file or
    // directory", which names neither the program nor the cure.
    if (QStandardPaths::findExecutable(program).isEmpty()) {
#ifdef Q_OS_MACOS
        return QCoreApplication::translate("ordivane::ui::FolderOpener", "the program \"%1\" was not found")
            .arg(program);
#else
        return QCoreApplication::translate(
                   "ordivane::ui::FolderOpener",
                   "the program \"%1\" was not found; install the package xdg-utils, which provides it")
            .arg(program);
#endif
    }
    // The path is one argument of its own: no shell ever sees it. The opener is watched until
    // it ends, so an opener that finds no file manager and says so through its exit status is
    // reported rather than taken for success. It has no parent and is never waited for: an
    // opener that stays in the foreground as the file manager itself must neither freeze the
    // window nor end with it.
    auto* process = new QProcess;
    process->setProgram(program);
    process->setArguments({folder_path});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::SeparateChannels);
    process->start();
    if (!process->waitForStarted()) {
        const QString reason = process->errorString();
        delete process;
        return QCoreApplication::translate("ordivane::ui::FolderOpener", "could not start \"%1\": %2")
            .arg(program, reason);
    }
    // The box is shown for the window it was asked from; without one (or once it is gone) the
    // failure is only logged.
    const QPointer<QWidget> parent = parent_;
    DialogService* dialogs = parent_ ? &dialogs_ : nullptr;
    QObject::connect(
        process, &QProcess::finished, process,
        [process, program, parent, dialogs](int code, QProcess::ExitStatus status) {
            process->deleteLater();
            if (status == QProcess::NormalExit && code == 0) {
                return;
            }
            const QByteArray said = process->readAllStandardError().trimmed();
            QString error =
                status == QProcess::NormalExit
                    ? QCoreApplication::translate("ordivane::ui::FolderOpener",
                                                  "\"%1\" could not open the folder (exit status %2)")
                          .arg(program)
                          .arg(code)
                    : QCoreApplication::translate("ordivane::ui::FolderOpener", "\"%1\" ended abnormally").arg(program);
            if (!said.isEmpty()) {
                error += QStringLiteral(": ") + QString::fromLocal8Bit(said.left(500));
            }
            if (parent && dialogs) {
                report_failure(*dialogs, parent, error);
            } else {
                app_logger().error("Failed to open folder: {}", error.toStdString());
            }
        });
    return {};
#endif
}

} // namespace ordivane::ui
