// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/ui/window/watch_folder_list.h"

#include <QCheckBox>
#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace ordivane::ui {

namespace {

// About two rows: the Dashboard must still fit the window's minimum height; more rows scroll.
constexpr int LIST_HEIGHT = 120;

} // namespace

// Builds the header and an empty scrolled list. From then on rows_ is the one record of the
// folders, in the order shown: the switches write into it, and show_row copies it back to a row's
// controls. Edits by the user and single changes by code end in changed(), while replacing the
// whole list with set_folders stays silent.
WatchFolderList::WatchFolderList(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("more_folders_list"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    // Add beside the title: the rows get the height a line of buttons under them would take.
    auto* header = new QHBoxLayout;
    auto* title = new QLabel(tr("More Folders"), this);
    title->setObjectName(QStringLiteral("more_folders_title"));
    header->addWidget(title);
    header->addStretch();
    auto* add = new QPushButton(tr("Add"), this);
    add->setObjectName(QStringLiteral("add_folder_btn"));
    add->setAccessibleName(tr("Add a watch folder"));
    add->setMaximumWidth(100);
    header->addWidget(add);
    layout->addLayout(header);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("more_folders_scroll"));
    scroll->setFrameShape(QFrame::StyledPanel);
    scroll->setWidgetResizable(true);
    // With no sideways scrolling, a row has to fit the width there is, so its long texts must be
    // able to shrink.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setMaximumHeight(LIST_HEIGHT);
    // The list may shrink to 60 px and grow to 120 px; beyond that its rows scroll.
    scroll->setMinimumHeight(LIST_HEIGHT / 2);
    scroll->setAccessibleName(tr("More watch folders"));
    auto* rows = new QWidget(scroll);
    rows->setObjectName(QStringLiteral("more_folders_rows"));
    rows_layout_ = new QVBoxLayout(rows);
    rows_layout_->setContentsMargins(4, 2, 4, 2);
    rows_layout_->setSpacing(2);
    empty_note_ = new QLabel(tr("Only the folder on the left is watched."), rows);
    empty_note_->setObjectName(QStringLiteral("more_folders_empty"));
    empty_note_->setStyleSheet(QStringLiteral("color: #888888;"));
    rows_layout_->addWidget(empty_note_);
    // This stretch must remain the last item, because append_row inserts at count() - 1. With no
    // rows the layout holds the note and the stretch, so the first row goes to index 1; the second
    // finds three items and goes to index 2.
    rows_layout_->addStretch();
    scroll->setWidget(rows);
    layout->addWidget(scroll, 1);

    // The button adds nothing by itself; a row appears once add_folder or set_folders is called.
    connect(add, &QPushButton::clicked, this, &WatchFolderList::add_requested);
}

// Returns copies in display order, including folders that are switched off, so a caller has to
// look at `enabled` itself.
QList<WatchFolder> WatchFolderList::folders() const {
    QList<WatchFolder> all;
    for (const Row& row : rows_) {
        all.append(row.folder);
    }
    return all;
}

// A row out of range, such as -1, gives a default WatchFolder instead of an error.
WatchFolder WatchFolderList::folder(int row) const {
    return row >= 0 && row < rows_.size() ? rows_[row].folder : WatchFolder{};
}

// Adds the row and its controls without emitting changed(), which lets set_folders fill the list
// quietly; add_folder emits it afterwards.
void WatchFolderList::append_row(const WatchFolder& folder) {
    Row row;
    row.folder = folder;
    row.widget = new QWidget(rows_layout_->parentWidget());
    row.widget->setObjectName(QStringLiteral("watch_folder_row"));
    // Two lines, as the Dashboard's right column is too narrow for one: the switch with the
    // path and the buttons, then where the folder's files go and its subfolders switch.
    auto* lines = new QVBoxLayout(row.widget);
    lines->setContentsMargins(0, 0, 0, 4);
    lines->setSpacing(1);
    auto* folder_line = new QHBoxLayout;
    folder_line->setSpacing(6);
    auto* details = new QHBoxLayout;
    details->setContentsMargins(26, 0, 0, 0);
    details->setSpacing(6);
    // The path and the output folder give way first when the Dashboard is narrow; the tooltip
    // keeps them whole.
    row.enabled = new QCheckBox(row.widget);
    row.enabled->setObjectName(QStringLiteral("watch_folder_enabled"));
    row.enabled->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    row.output = new QLabel(row.widget);
    row.output->setObjectName(QStringLiteral("watch_folder_output"));
    row.output->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row.output->setStyleSheet(QStringLiteral("color: #aaaaaa;"));
    row.subfolders = new QCheckBox(tr("Subfolders"), row.widget);
    row.subfolders->setObjectName(QStringLiteral("watch_folder_subfolders"));
    row.edit = new QPushButton(tr("Edit"), row.widget);
    row.edit->setObjectName(QStringLiteral("edit_folder_btn"));
    row.remove = new QPushButton(tr("Remove"), row.widget);
    row.remove->setObjectName(QStringLiteral("remove_folder_btn"));
    // Its own width is ignored by the layout, so the stretch of 1 is what gives the path the space
    // the two buttons leave.
    folder_line->addWidget(row.enabled, 1);
    folder_line->addWidget(row.edit);
    folder_line->addWidget(row.remove);
    details->addWidget(row.output, 1);
    details->addWidget(row.subfolders);
    lines->addLayout(folder_line);
    lines->addLayout(details);

    // The rows move up when one is removed: each control finds its row when it is used.
    QWidget* const widget = row.widget;
    // The record is updated before the signal, so a receiver that calls folders() already sees the
    // new state.
    connect(row.enabled, &QCheckBox::toggled, this, [this, widget](bool on) {
        if (const int index = row_of(widget); index >= 0) {
            rows_[index].folder.enabled = on;
            Q_EMIT changed();
        }
    });
    connect(row.subfolders, &QCheckBox::toggled, this, [this, widget](bool on) {
        if (const int index = row_of(widget); index >= 0) {
            rows_[index].folder.recursive = on;
            Q_EMIT changed();
        }
    });
    connect(row.edit, &QPushButton::clicked, this, [this, widget] {
        if (const int index = row_of(widget); index >= 0) {
            Q_EMIT edit_requested(index);
        }
    });
    // row_of may give -1 here; remove_row ignores it.
    connect(row.remove, &QPushButton::clicked, this, [this, widget] { remove_row(row_of(widget)); });

    // Above the stretch that keeps the rows at the top.
    rows_layout_->insertWidget(rows_layout_->count() - 1, row.widget);
    // The list stores a copy of the row with the same widget pointers, and that stored copy is the
    // one shown next.
    rows_.append(row);
    show_row(rows_.last());
    update_empty_note();
}

// Brings a row's controls in line with its record, for a new row and after a change of the output
// folder.
void WatchFolderList::show_row(Row& row) {
    const QString path = QDir::toNativeSeparators(row.folder.path);
    // Both switches stay mute until the function returns. Otherwise setChecked would run the
    // toggled handlers and report a change nobody made, even while set_folders is loading.
    const QSignalBlocker quiet_enabled(row.enabled);
    const QSignalBlocker quiet_subfolders(row.subfolders);
    // A "&" in a folder's name is shown, not taken for a keyboard shortcut.
    QString shown = path;
    shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
    row.enabled->setText(shown);
    // The tooltip and the accessible names take the plain path: a folder "R&D" needs "R&&D" as
    // button text, but would show both signs in a tooltip.
    row.enabled->setToolTip(path);
    row.enabled->setChecked(row.folder.enabled);
    row.enabled->setAccessibleName(tr("Watch %1").arg(path));
    // An empty output folder stays empty in the record; the "Auto" text exists in the label alone.
    const QString output = row.folder.output_folder.isEmpty() ? tr("Auto: Folder/Organized")
                                                              : QDir::toNativeSeparators(row.folder.output_folder);
    row.output->setText(QStringLiteral("→ ") + output);
    row.output->setToolTip(output);
    row.output->setAccessibleName(tr("Output folder of %1").arg(path));
    row.subfolders->setChecked(row.folder.recursive);
    row.subfolders->setAccessibleName(tr("Include the subfolders of %1").arg(path));
    row.edit->setAccessibleName(tr("Choose the output folder of %1").arg(path));
    row.remove->setAccessibleName(tr("Remove the watch folder %1").arg(path));
}

// Finds a row by its widget, whose address stays the same while indexes shift. A removed row gives
// -1, even while its widget still awaits deletion.
int WatchFolderList::row_of(const QWidget* widget) const {
    for (qsizetype i = 0; i < rows_.size(); ++i) {
        if (rows_[i].widget == widget) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void WatchFolderList::update_empty_note() {
    empty_note_->setVisible(rows_.isEmpty());
}

// Replaces all rows without emitting changed(). The old widgets are deleted at once, which also
// takes them out of the layout, so this must not run inside a handler of changed() or
// edit_requested() that a row's own control set off.
void WatchFolderList::set_folders(const QList<WatchFolder>& folders) {
    for (const Row& row : std::as_const(rows_)) {
        delete row.widget;
    }
    rows_.clear();
    for (const WatchFolder& folder : folders) {
        append_row(folder);
    }
    update_empty_note();
}

void WatchFolderList::add_folder(const WatchFolder& folder) {
    append_row(folder);
    Q_EMIT changed();
}

// `row` counts in the current order. An index kept across a removal may mean another folder: with
// three rows, removing row 0 turns row 2 into row 1. Out of range, nothing changes and no signal
// goes out.
void WatchFolderList::set_output_folder(int row, const QString& folder) {
    if (row < 0 || row >= rows_.size()) {
        return;
    }
    rows_[row].folder.output_folder = folder;
    show_row(rows_[row]);
    Q_EMIT changed();
}

void WatchFolderList::remove_row(int row) {
    if (row < 0 || row >= rows_.size()) {
        return;
    }
    // The Remove button that asked is inside the row: the row goes once its click is over.
    QWidget* widget = rows_.takeAt(row).widget;
    // The deletion waits for the event loop, so the widget is hidden and taken out of the layout
    // now and the rows below close up at once.
    widget->hide();
    rows_layout_->removeWidget(widget);
    widget->deleteLater();
    update_empty_note();
    // Emitted last, when the record, the layout and the note already agree.
    Q_EMIT changed();
}

// Gives the live control, or nullptr for a row out of range. Toggling it from code acts like a
// click by the user: the record changes and changed() is emitted. The pointer is good until the
// row is removed or the list replaced.
QCheckBox* WatchFolderList::enabled_switch(int row) const {
    return row >= 0 && row < rows_.size() ? rows_[row].enabled : nullptr;
}

QCheckBox* WatchFolderList::subfolders_switch(int row) const {
    return row >= 0 && row < rows_.size() ? rows_[row].subfolders : nullptr;
}

QPushButton* WatchFolderList::edit_button(int row) const {
    return row >= 0 && row < rows_.size() ? rows_[row].edit : nullptr;
}

QPushButton* WatchFolderList::remove_button(int row) const {
    return row >= 0 && row < rows_.size() ? rows_[row].remove : nullptr;
}

} // namespace ordivane::ui
