// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// The Dashboard's list of the watch folders after the first (the first keeps its own fields):
// one row per folder with its on/off switch, its output folder, whether its subfolders are
// taken, and its Edit and Remove buttons; Add beside the title. Choosing a folder is the window's
// (through its dialogs); the list only shows and edits the records.
//
// Each switch and button is a widget of its own with a name that says which folder it is for,
// so a screen reader (or anything else on the accessibility bus) can reach and press it.

#include "app/core/settings/settings.h"

#include <QList>
#include <QMetaType>
#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

Q_DECLARE_METATYPE(ordivane::WatchFolder)
Q_DECLARE_METATYPE(QList<ordivane::WatchFolder>)

namespace ordivane::ui {

class WatchFolderList final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WatchFolderList)

public:
    explicit WatchFolderList(QWidget* parent = nullptr);

    QList<WatchFolder> folders() const;
    int count() const { return static_cast<int>(rows_.size()); }
    // The folder of row `row` (0 for the first after the Dashboard's own fields).
    WatchFolder folder(int row) const;
    // Shows `folders`; emits no changed().
    void set_folders(const QList<WatchFolder>& folders);
    void add_folder(const WatchFolder& folder);
    void set_output_folder(int row, const QString& folder);
    void remove_row(int row);

    // The row's widgets, for the window's tests.
    QCheckBox* enabled_switch(int row) const;
    QCheckBox* subfolders_switch(int row) const;
    QPushButton* edit_button(int row) const;
    QPushButton* remove_button(int row) const;

Q_SIGNALS:
    // Any change made here: a folder added, removed or edited, a switch flipped.
    void changed();
    void add_requested();
    void edit_requested(int row);

private:
    struct Row {
        WatchFolder folder;
        QWidget* widget = nullptr;
        QCheckBox* enabled = nullptr;
        QLabel* output = nullptr;
        QCheckBox* subfolders = nullptr;
        QPushButton* edit = nullptr;
        QPushButton* remove = nullptr;
    };

    void append_row(const WatchFolder& folder);
    void show_row(Row& row);
    int row_of(const QWidget* widget) const;
    void update_empty_note();

    QVBoxLayout* rows_layout_ = nullptr;
    QLabel* empty_note_ = nullptr;
    QList<Row> rows_;
};

} // namespace ordivane::ui
