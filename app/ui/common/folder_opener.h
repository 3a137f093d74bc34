// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// Opens a folder in the desktop's file manager and tells the user, through the dialog seam,
// when the folder is missing or the file manager cannot be started.

#include <QString>

class QWidget;

namespace ordivane::ui {

class DialogService;

class FolderOpener {
public:
    FolderOpener(DialogService& dialogs, QWidget* parent) : dialogs_(dialogs), parent_(parent) {}

    // Answers whether the file manager was asked to show the folder. An opener that ends with a
    // failure later is reported then (to `parent`, when there is one).
    bool open(const QString& folder_path);

    // The program that opens folders on this system ("xdg-open", "open"); empty where the shell
    // itself is asked (Windows).
    static QString opener_program();

private:
    // Empty on success, else what went wrong, said so that the user can act on it.
    QString start_opener(const QString& folder_path);
    static void report_failure(DialogService& dialogs, QWidget* parent, const QString& error);

    DialogService& dialogs_;
    QWidget* parent_;
};

} // namespace ordivane::ui
