// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// The Dashboard's list of the watch folders after the first (the first keeps its own fields):
// each with its switch, its output folder and whether its subfolders are taken, and the Add,
// Edit and Remove buttons. Choosing a folder is the window's (through its dialogs); the list
// only shows and edits the records.

#include "app/core/settings/settings.h"

#include <QList>
#include <QMetaType>
#include <QWidget>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

Q_DECLARE_METATYPE(ordivane::WatchFolder)
Q_DECLARE_METATYPE(QList<ordivane::WatchFolder>)

namespace ordivane::ui {

class WatchFolderList final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WatchFolderList)

public:
    explicit WatchFolderList(QWidget* parent = nullptr);

    QList<WatchFolder> folders() const;
    // Shows `folders`; emits no changed().
    void set_folders(const QList<WatchFolder>& folders);
    void add_folder(const WatchFolder& folder);
    // The row Edit and Remove act on; -1 when none is selected.
    int current_row() const;
    void set_output_folder(int row, const QString& folder);
    void remove_row(int row);

Q_SIGNALS:
    // Any change made here: a folder added, removed or edited, a switch flipped.
    void changed();
    void add_requested();
    void edit_requested(int row);

private:
    void show_folder(QTreeWidgetItem& item, const WatchFolder& folder);
    void update_buttons();

    QTreeWidget* tree_ = nullptr;
    QPushButton* edit_ = nullptr;
    QPushButton* remove_ = nullptr;
    bool showing_ = false;
};

} // namespace ordivane::ui
