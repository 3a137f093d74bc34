// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// The application's look: the dark palette and style sheet, the fonts the window asks for (with
// the fallbacks Linux needs) and the application icon found beside the program.

#include <QFont>
#include <QPalette>
#include <QString>
#include <QStringList>

#include <iosfwd>

class QApplication;

namespace ordivane::ui {

QPalette dark_palette();
QString dark_style_sheet();
// Sets the palette and the style sheet on the application.
void apply_dark_theme(QApplication& app);

// "Segoe UI" at `point_size`, falling back to the system sans font where it is missing; emoji
// come from Noto Color Emoji.
QFont ui_font(int point_size, bool bold = false);
// The first installed family Qt reports as fixed-pitch ("Consolas" preferred, then the system
// fixed-width font, then any other), falling back to the system fixed-width font.
QFont fixed_font(int point_size);
// Makes the system sans font with the emoji fallback the application default, so every text
// without a font of its own shows emoji too.
void apply_default_font(QApplication& app);

// The folder of the application's own files: the executable's folder.
QString program_folder();
// The five places an icon.png is looked for, in order; the last three relative to the
// working directory.
QStringList icon_candidates(const QString& program_folder);
// The icon an installed program finds in its prefix: share/icons/hicolor/256x256/apps beside
// the program's bin folder.
QString installed_icon_path(const QString& program_folder);
// The five candidates followed by the installed icon: what the application itself walks.
QStringList application_icon_candidates(const QString& program_folder);
// Walks the candidates; the first that loads becomes the application's window icon. Prints
// what happened to `out` (standard output in the application). Answers whether an icon was set.
bool set_application_icon(QApplication& app, const QStringList& candidates, std::ostream& out);
// The same over application_icon_candidates(program_folder()) with standard output.
bool set_application_icon(QApplication& app);

} // namespace ordivane::ui
