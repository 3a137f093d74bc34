// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/ui/window/setting_bindings.h"

#include "app/ui/window/watch_folder_list.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QSpinBox>
#include <QWidget>

namespace ordivane::ui {

namespace {

// The member pointer is copied into both lambdas, so reading and storing go to the same Settings
// field and cannot drift apart. The QVariant between them is the common form that widget_value()
// and show_value() exchange with the table, which keeps widget types out of the bindings.
template <typename Field> SettingBinding text_field(const char* widget, Field field) {
    return {widget, [field](const Settings& s) { return QVariant(s.*field); },
            [field](Settings& s, const QVariant& v) { s.*field = v.toString(); }};
}

template <typename Field> SettingBinding flag(const char* widget, Field field) {
    return {widget, [field](const Settings& s) { return QVariant(s.*field); },
            [field](Settings& s, const QVariant& v) { s.*field = v.toBool(); }};
}

// Value is the field's own type, so one template serves whole-number and floating-point fields.
// The reference has to be stripped because decltype of s.*field is an lvalue reference, which
// QVariant::value cannot return. A variant that does not convert stores 0.
template <typename Field> SettingBinding number(const char* widget, Field field) {
    return {widget, [field](const Settings& s) { return QVariant(s.*field); },
            [field](Settings& s, const QVariant& v) {
                using Value = std::remove_reference_t<decltype(s.*field)>;
                s.*field = v.value<Value>();
            }};
}

// The reading half of the pair with show_value(): a widget type handled in one needs a branch in
// the other, and one in on_change(). Any other type yields an invalid QVariant, which the helpers'
// store functions turn into an empty string, false or 0.
QVariant widget_value(const QWidget* widget) {
    if (const auto* list = qobject_cast<const WatchFolderList*>(widget)) {
        return QVariant::fromValue(list->folders());
    }
    if (const auto* line = qobject_cast<const QLineEdit*>(widget)) {
        return line->text();
    }
    // Covers check boxes and radio buttons alike, since both derive from QAbstractButton.
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        return button->isChecked();
    }
    if (const auto* spin = qobject_cast<const QSpinBox*>(widget)) {
        return spin->value();
    }
    if (const auto* real = qobject_cast<const QDoubleSpinBox*>(widget)) {
        return real->value();
    }
    if (const auto* combo = qobject_cast<const QComboBox*>(widget)) {
        // An item's data wins over its label, so a combo can show a readable text and still store
        // a key. Items added without data are stored by their text.
        return combo->currentData().isValid() ? combo->currentData() : QVariant(combo->currentText());
    }
    return {};
}

void show_value(QWidget* widget, const QVariant& value) {
    if (auto* list = qobject_cast<WatchFolderList*>(widget)) {
        list->set_folders(value.value<QList<WatchFolder>>());
    } else if (auto* line = qobject_cast<QLineEdit*>(widget)) {
        line->setText(value.toString());
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        // A radio button cannot be unchecked in its exclusive group: its partner is checked instead.
        QButtonGroup* group = button->group();
        // For batch_mode, showing false checks the first other button in the group, and
        // exclusivity then unchecks batch_mode itself. With more than two buttons the choice would
        // depend on the group's order. Outside an exclusive group, setChecked(false) works
        // directly.
        if (!value.toBool() && group != nullptr && group->exclusive()) {
            for (QAbstractButton* other : group->buttons()) {
                if (other != button) {
                    other->setChecked(true);
                    break;
                }
            }
        } else {
            button->setChecked(value.toBool());
        }
    } else if (auto* spin = qobject_cast<QSpinBox*>(widget)) {
        spin->setValue(value.toInt());
    } else if (auto* real = qobject_cast<QDoubleSpinBox*>(widget)) {
        real->setValue(value.toDouble());
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        // findData gives -1 when no item carries the value, and the text is tried next, mirroring
        // the two ways widget_value() reads a combo. If neither matches, the index becomes -1 and
        // nothing is selected.
        const int index = combo->findData(value);
        combo->setCurrentIndex(index >= 0 ? index : combo->findText(value.toString()));
    }
}

// These signals also fire when code sets a value, which is why watch() has to filter out show().
// The connections end when `context` is destroyed. A widget type without a branch here is never
// reported.
void on_change(QWidget* widget, QObject* context, const std::function<void()>& changed) {
    if (auto* list = qobject_cast<WatchFolderList*>(widget)) {
        QObject::connect(list, &WatchFolderList::changed, context, changed);
    } else if (auto* line = qobject_cast<QLineEdit*>(widget)) {
        QObject::connect(line, &QLineEdit::textChanged, context, changed);
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        QObject::connect(button, &QAbstractButton::toggled, context, changed);
    } else if (auto* spin = qobject_cast<QSpinBox*>(widget)) {
        QObject::connect(spin, &QSpinBox::valueChanged, context, changed);
    } else if (auto* real = qobject_cast<QDoubleSpinBox*>(widget)) {
        QObject::connect(real, &QDoubleSpinBox::valueChanged, context, changed);
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        QObject::connect(combo, &QComboBox::currentIndexChanged, context, changed);
    }
}

// Wraps a table entry to set the flag that the helpers above leave at false.
SettingBinding live(SettingBinding binding) {
    binding.live = true;
    return binding;
}

} // namespace

// Built once on the first call and unchanged afterwards. SettingsBinder matches its widgets to
// these entries by position, so it relies on the order being the same at every call.
const QList<SettingBinding>& setting_bindings() {
    static const QList<SettingBinding> bindings{
        // Dashboard
        text_field("folder_input", &Settings::watch_folder),
        text_field("output_input", &Settings::output_folder),
        // Open during a run: the running watch keeps its folders, the switch and the list are
        // for the next Start.
        live(flag("watch_folder_enabled_check", &Settings::watch_folder_enabled)),
        live({"more_folders_list", [](const Settings& s) { return QVariant::fromValue(s.more_folders); },
              [](Settings& s, const QVariant& v) { s.more_folders = v.value<QList<WatchFolder>>(); }}),
        {"batch_mode", [](const Settings& s) { return QVariant(s.batch()); },
         [](Settings& s, const QVariant& v) { s.mode = v.toBool() ? RunMode::batch : RunMode::continuous; }},
        flag("duplicate_check", &Settings::enable_duplicates),
        flag("ai_check", &Settings::ai_classification),
        live(flag("auto_organize_check", &Settings::auto_organize)),
        live(flag("notification_check", &Settings::desktop_notifications)),
        flag("organize_existing_check", &Settings::organize_existing),
        // Settings tab
        number("max_size_spin", &Settings::max_file_size_mb),
        number("interval_spin", &Settings::scan_interval_sec),
        number("quiet_spin", &Settings::quiet_seconds),
        text_field("filter_input", &Settings::file_type_filter),
        flag("recursive_check", &Settings::recursive),
        flag("include_hidden_check", &Settings::include_hidden),
        flag("backup_check", &Settings::backup_before_move),
        text_field("backup_folder_input", &Settings::backup_folder),
        live(flag("log_detail_check", &Settings::detailed_logging)),
        flag("content_analysis_check", &Settings::content_analysis),
        flag("rules_engine_check", &Settings::rules_engine),
        live(flag("visual_analytics_check", &Settings::visual_analytics)),
        flag("preview_check", &Settings::preview_before_batch),
        {"duplicate_action_combo",
         [](const Settings& s) { return QVariant(QString::fromLatin1(duplicate_action_key(s.duplicate_action))); },
         [](Settings& s, const QVariant& v) {
             // A key that is not recognised falls back to DuplicateAction::folder.
             s.duplicate_action =
                 duplicate_action_from_key(v.toString().toStdString()).value_or(DuplicateAction::folder);
         }},
        flag("keep_shortest_check", &Settings::keep_shortest_name),
    };
    return bindings;
}

// Adds exactly one widget per entry, so widgets_.at(i) belongs to bindings.at(i) in every loop
// below. The widgets must already exist under `root`, and because plain pointers are kept, they
// must outlive the use of this binder.
SettingsBinder::SettingsBinder(QWidget& root) {
    for (const SettingBinding& binding : setting_bindings()) {
        auto* widget = root.findChild<QWidget*>(QString::fromLatin1(binding.widget));
        if (widget == nullptr) {
            qFatal("no widget named %s for its setting", binding.widget);
        }
        widgets_.append(widget);
    }
}

// Works on its own copy of the record, so fields that no entry binds come back as the caller
// passed them. Disabled widgets are read as well.
Settings SettingsBinder::read(Settings base) const {
    const QList<SettingBinding>& bindings = setting_bindings();
    for (qsizetype i = 0; i < bindings.size(); ++i) {
        bindings.at(i).store(base, widget_value(widgets_.at(i)));
    }
    return base;
}

void SettingsBinder::show(const Settings& settings) {
    // Must be set before the first widget changes, because the change signals arrive while the
    // loop runs. The previous value returns on every way out, an exception included.
    const QScopedValueRollback showing(showing_, true);
    const QList<SettingBinding>& bindings = setting_bindings();
    for (qsizetype i = 0; i < bindings.size(); ++i) {
        show_value(widgets_.at(i), bindings.at(i).value(settings));
    }
}

// Passing false enables every widget that is not live, whatever its state was before.
void SettingsBinder::set_run_active(bool active) {
    const QList<SettingBinding>& bindings = setting_bindings();
    for (qsizetype i = 0; i < bindings.size(); ++i) {
        if (bindings.at(i).live) {
            continue;
        }
        QWidget* widget = widgets_.at(i);
        widget->setEnabled(!active);
        // Disabling batch_mode alone would leave its partner clickable, and a click there would
        // uncheck batch_mode and so change the setting during the run.
        if (auto* button = qobject_cast<QAbstractButton*>(widget); button != nullptr && button->group() != nullptr) {
            for (QAbstractButton* other : button->group()->buttons()) {
                other->setEnabled(!active);
            }
        }
    }
}

// The lambda holds `this`, so the binder must live as long as the connections can fire. `context`
// should belong to the widgets' thread: a queued call would arrive after show() had reset showing_
// and be reported as a change. Calling this again adds a second set of connections.
void SettingsBinder::watch(QObject* context, const std::function<void()>& changed) {
    for (QWidget* widget : widgets_) {
        on_change(widget, context, [this, changed] {
            if (!showing_) {
                changed();
            }
        });
    }
}

} // namespace ordivane::ui
