// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// What a screen reader reads for the window's controls. Their texts start with a picture ("▶️
// Start", "🔍 Enable Duplicate Detection"), which a screen reader spells out ("play button
// emoji start"); the names it is given carry the words only.

#include <QString>

class QObject;
class QWidget;

namespace ordivane::ui {

// `shown` without its pictures (emoji and their joiners and variation selectors) and without
// the underlined letter's '&' ("&&" stays one '&'), spaces closed up.
QString spoken_text(const QString& shown);

// Names every button, group box and tab under `root` (root included) whose text holds a
// picture after its words, unless it has been named already.
void name_controls_for_reading(QWidget* root);

// From now on, every window of the application is named so when it is shown. Once per
// application; later calls do nothing.
void name_windows_for_reading();

} // namespace ordivane::ui
