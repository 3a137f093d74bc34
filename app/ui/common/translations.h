// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// The window's language. English is the source language and needs no translation; for any
// other language of the user the window loads ordivane_<language>.qm (made by the build from
// translations/*.ts) and Qt's own qtbase_<language>.qm for the toolkit's texts (standard
// buttons, file dialogs), each where it is present.

#include <QLocale>
#include <QString>
#include <QStringList>

namespace ordivane::ui {

// The folders that may hold ordivane_<language>.qm, in the order they are searched: beside the
// program (the build tree, the Windows install folder) and the installed share/ordivane/translations.
QStringList translation_folders(const QString& program_folder);

// Installs the translators for the first of `locale`'s languages that has a translation into
// the running application. Returns the window's translation file it loaded; empty when there
// is none for these languages (English, or a language not translated), and the window shows
// its English texts.
QString install_translations(const QLocale& locale, const QStringList& folders);

} // namespace ordivane::ui
