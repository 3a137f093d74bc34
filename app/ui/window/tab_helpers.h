// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// Small builders the tab classes share.

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QString>

namespace ordivane::ui::tab {

template <typename W> W* named(W* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

inline QCheckBox* check_box(QWidget* parent, const char* name, const QString& text, bool checked,
                            const QString& tooltip = {}) {
    auto* box = named(new QCheckBox(text, parent), name);
    box->setChecked(checked);
    if (!tooltip.isEmpty()) {
        box->setToolTip(tooltip);
    }
    return box;
}

inline QPushButton* sized_button(QWidget* parent, const QString& text, int min_height) {
    auto* button = new QPushButton(text, parent);
    button->setMinimumHeight(min_height);
    return button;
}

// The style sheet already pads every group by 15 px; the layouts' own margins on top of that
// would leave the Dashboard too tall for the 800 px window and squeeze its fields.
template <typename Layout> Layout* group_layout(QGroupBox* group) {
    auto* layout = new Layout(group);
    layout->setContentsMargins(0, 4, 0, 0);
    return layout;
}

} // namespace ordivane::ui::tab
