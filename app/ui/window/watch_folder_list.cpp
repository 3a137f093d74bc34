// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/ui/window/watch_folder_list.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace ordivane::ui {

namespace {

enum Column { path_column, output_column, subfolders_column };

// The record lives in the item: the texts only show it.
constexpr int RECORD_ROLE = Qt::UserRole + 1;

} // namespace

WatchFolderList::WatchFolderList(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("more_folders_list"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    tree_ = new QTreeWidget(this);
    tree_->setObjectName(QStringLiteral("more_folders_tree"));
    tree_->setColumnCount(3);
    tree_->setHeaderLabels({tr("More Folders"), tr("Output Folder"), tr("Subfolders")});
    tree_->setRootIsDecorated(false);
    tree_->setUniformRowHeights(true);
    tree_->header()->setStretchLastSection(false);
    tree_->header()->setSectionResizeMode(path_column, QHeaderView::Stretch);
    tree_->header()->setSectionResizeMode(output_column, QHeaderView::Stretch);
    tree_->header()->setSectionResizeMode(subfolders_column, QHeaderView::ResizeToContents);
    tree_->setMaximumHeight(72);
    tree_->setAccessibleName(tr("More watch folders"));
    layout->addWidget(tree_, 1);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(4);
    auto* add = new QPushButton(tr("Add"), this);
    add->setObjectName(QStringLiteral("add_folder_btn"));
    add->setAccessibleName(tr("Add a watch folder"));
    edit_ = new QPushButton(tr("Edit"), this);
    edit_->setObjectName(QStringLiteral("edit_folder_btn"));
    edit_->setAccessibleName(tr("Choose the output folder of the selected watch folder"));
    remove_ = new QPushButton(tr("Remove"), this);
    remove_->setObjectName(QStringLiteral("remove_folder_btn"));
    remove_->setAccessibleName(tr("Remove the selected watch folder"));
    for (QPushButton* button : {add, edit_, remove_}) {
        button->setMaximumWidth(100);
        buttons->addWidget(button);
    }
    buttons->addStretch();
    layout->addLayout(buttons);

    connect(add, &QPushButton::clicked, this, &WatchFolderList::add_requested);
    connect(edit_, &QPushButton::clicked, this, [this] {
        if (current_row() >= 0) {
            Q_EMIT edit_requested(current_row());
        }
    });
    connect(remove_, &QPushButton::clicked, this, [this] { remove_row(current_row()); });
    connect(tree_, &QTreeWidget::itemSelectionChanged, this, &WatchFolderList::update_buttons);
    // The two switches are the items' check boxes.
    connect(tree_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        if (showing_ || (column != path_column && column != subfolders_column)) {
            return;
        }
        auto folder = item->data(path_column, RECORD_ROLE).value<WatchFolder>();
        folder.enabled = item->checkState(path_column) == Qt::Checked;
        folder.recursive = item->checkState(subfolders_column) == Qt::Checked;
        item->setData(path_column, RECORD_ROLE, QVariant::fromValue(folder));
        Q_EMIT changed();
    });
    update_buttons();
}

QList<WatchFolder> WatchFolderList::folders() const {
    QList<WatchFolder> all;
    for (int i = 0; i < tree_->topLevelItemCount(); ++i) {
        all.append(tree_->topLevelItem(i)->data(path_column, RECORD_ROLE).value<WatchFolder>());
    }
    return all;
}

void WatchFolderList::show_folder(QTreeWidgetItem& item, const WatchFolder& folder) {
    const QScopedValueRollback quiet(showing_, true);
    item.setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item.setData(path_column, RECORD_ROLE, QVariant::fromValue(folder));
    item.setText(path_column, folder.path);
    item.setToolTip(path_column, folder.path);
    item.setCheckState(path_column, folder.enabled ? Qt::Checked : Qt::Unchecked);
    item.setText(output_column, folder.output_folder.isEmpty() ? tr("Auto: Folder/Organized") : folder.output_folder);
    item.setCheckState(subfolders_column, folder.recursive ? Qt::Checked : Qt::Unchecked);
}

void WatchFolderList::set_folders(const QList<WatchFolder>& folders) {
    const QScopedValueRollback quiet(showing_, true);
    tree_->clear();
    for (const WatchFolder& folder : folders) {
        auto* item = new QTreeWidgetItem(tree_);
        show_folder(*item, folder);
    }
    update_buttons();
}

void WatchFolderList::add_folder(const WatchFolder& folder) {
    auto* item = new QTreeWidgetItem(tree_);
    show_folder(*item, folder);
    tree_->setCurrentItem(item);
    update_buttons();
    Q_EMIT changed();
}

int WatchFolderList::current_row() const {
    const QList<QTreeWidgetItem*> selected = tree_->selectedItems();
    return selected.isEmpty() ? -1 : tree_->indexOfTopLevelItem(selected.first());
}

void WatchFolderList::set_output_folder(int row, const QString& folder) {
    QTreeWidgetItem* item = tree_->topLevelItem(row);
    if (item == nullptr) {
        return;
    }
    auto record = item->data(path_column, RECORD_ROLE).value<WatchFolder>();
    record.output_folder = folder;
    show_folder(*item, record);
    Q_EMIT changed();
}

void WatchFolderList::remove_row(int row) {
    if (row < 0 || row >= tree_->topLevelItemCount()) {
        return;
    }
    delete tree_->takeTopLevelItem(row);
    update_buttons();
    Q_EMIT changed();
}

void WatchFolderList::update_buttons() {
    const bool selected = current_row() >= 0;
    edit_->setEnabled(selected);
    remove_->setEnabled(selected);
}

} // namespace ordivane::ui
