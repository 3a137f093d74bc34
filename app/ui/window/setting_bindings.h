// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// Every setting the Dashboard and the Settings tab show, bound to the widget that shows it by the
// widget's object name. Reading the controls into a settings record, showing a record and
// noticing a change all go through this one table, so a new setting is one entry here plus its
// widget.

#include "app/core/settings/settings.h"

#include <QList>
#include <QVariant>

#include <functional>

class QObject;
class QWidget;

namespace ordivane::ui {

struct SettingBinding {
    const char* widget; // the object name of the widget that shows it
    std::function<QVariant(const Settings&)> value;
    std::function<void(Settings&, const QVariant&)> store;
    // Whether a change reaches a run under way; the others are read at Start only, and their
    // widgets are disabled while a run is active.
    bool live = false;
};

// In the order the settings are read and shown.
const QList<SettingBinding>& setting_bindings();

// The bound widgets of one window, found once by name.
class SettingsBinder {
public:
    // Every widget of the table must be among `root`'s children (a missing one is a programming
    // error and ends the program with its name).
    explicit SettingsBinder(QWidget& root);

    // `base` with every bound setting replaced by what its widget shows.
    Settings read(Settings base) const;
    // Shows `settings` in the widgets; changes made by this call are not reported to watch().
    void show(const Settings& settings);
    // `changed` runs after every change of a bound widget made by the user (or by code other than
    // show()).
    void watch(QObject* context, const std::function<void()>& changed);
    // Disables (or enables again) the widgets of the settings a run reads only at its Start; a
    // radio button takes the rest of its group with it.
    void set_run_active(bool active);

private:
    QList<QWidget*> widgets_; // in table order
    bool showing_ = false;
};

} // namespace ordivane::ui
