// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// What the window's folder fields share: where a folder dialog opens for them, and taking a
// folder dropped on them from a file manager.

#include <QString>

class QLineEdit;

namespace ordivane::ui {

// Where a folder dialog for a field showing `current` opens: that folder, or its nearest parent
// that exists; with an empty field, `fallback` (the same way); else the home folder.
QString dialog_start_folder(const QString& current, const QString& fallback = QString());

// Lets `field` take a folder dropped on it (a local folder's URL; files and other places are
// refused), read-only fields too: the field then shows the folder's native path.
void accept_folder_drops(QLineEdit& field);

} // namespace ordivane::ui
