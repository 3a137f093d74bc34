// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/ui/preview/plan_table_model.h"

#include "app/core/common/file_suffix.h"
#include "app/core/common/human_size.h"

#include <QDir>

namespace ordivane::ui {

// Holds a batch plan as table rows and keeps one tick per row beside it. set_plans() loads both
// lists together, so a row number, its entry in plans_ and its entry in ticked_ speak of one file,
// and a bounds check against plans_.size() covers both. Ticks change through setData() for one box
// or set_all_ticked() for the lot; both keep ticked_count_ equal to the number of true entries and
// send it with ticks_changed(). The methods share one rule: a row whose plan does not move offers
// no checkbox and cannot be ticked.
void PlanTableModel::set_plans(const QList<FileOutcome>& plans, const QString& output_folder) {
    beginResetModel();
    plans_ = plans;
    // Cleaned the same way as the destinations in destination_text(), so the prefix test there
    // compares like with like; a trailing slash kept here would make it fail.
    output_folder_ = QDir::cleanPath(output_folder);
    ticked_.clear();
    ticked_.reserve(plans_.size());
    ticked_count_ = 0;
    for (const FileOutcome& plan : plans_) {
        ticked_.append(plan.moves());
        ticked_count_ += plan.moves() ? 1 : 0;
    }
    endResetModel();
    Q_EMIT ticks_changed(ticked_count_);
}

void PlanTableModel::set_all_ticked(bool ticked) {
    ticked_count_ = 0;
    for (qsizetype row = 0; row < plans_.size(); ++row) {
        // Masked with moves(), so ticking all of a plan of five files, two of which stay, gives a
        // count of 3.
        ticked_[row] = ticked && plans_.at(row).moves();
        ticked_count_ += ticked_[row] ? 1 : 0;
    }
    // With no rows, size() - 1 would name row -1, which is no valid index to report.
    if (!plans_.isEmpty()) {
        Q_EMIT dataChanged(index(0, FILE_COLUMN), index(static_cast<int>(plans_.size()) - 1, FILE_COLUMN),
                           {Qt::CheckStateRole});
    }
    Q_EMIT ticks_changed(ticked_count_);
}

QStringList PlanTableModel::ticked_files() const {
    QStringList files;
    for (qsizetype row = 0; row < plans_.size(); ++row) {
        if (ticked_.at(row)) {
            files << plans_.at(row).source;
        }
    }
    return files;
}

int PlanTableModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and the cells of a table have no children.
    return parent.isValid() ? 0 : static_cast<int>(plans_.size());
}

int PlanTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : COLUMN_COUNT;
}

QString PlanTableModel::destination_text(const FileOutcome& plan) const {
    if (!plan.moves()) {
        return tr("stays in place");
    }
    const QString destination = QDir::cleanPath(plan.destination);
    // Under the output folder the folder and name are what tell rows apart; the repeats' folder
    // lies elsewhere and keeps its full path.
    if (!output_folder_.isEmpty() && destination.startsWith(output_folder_ + QLatin1Char('/'))) {
        // The + 1 drops the slash as well: with /out as output folder, /out/Finance/x.pdf reads
        // Finance/x.pdf. Because the test includes the slash, /out2/x.pdf keeps its full path.
        return destination.mid(output_folder_.size() + 1);
    }
    return destination;
}

QVariant PlanTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= plans_.size()) {
        return {};
    }
    const FileOutcome& plan = plans_.at(index.row());
    if (role == Qt::CheckStateRole) {
        if (index.column() == FILE_COLUMN && plan.moves()) {
            return ticked_.at(index.row()) ? Qt::Checked : Qt::Unchecked;
        }
        // An empty value makes the view draw no box at all, where Qt::Unchecked would draw an
        // empty one.
        return {};
    }
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case FILE_COLUMN:
            return file_name_of(plan.source);
        case SIZE_COLUMN:
            return human_size(plan.size);
        case DESTINATION_COLUMN:
            return destination_text(plan);
        case REASON_COLUMN:
            return reason_text(plan);
        default:
            return {};
        }
    }
    if (role == Qt::ToolTipRole) {
        switch (index.column()) {
        case FILE_COLUMN:
            return plan.source;
        case DESTINATION_COLUMN:
            return plan.moves() ? QDir::toNativeSeparators(plan.destination) : QVariant();
        case REASON_COLUMN:
            return reason_text(plan);
        default:
            return {};
        }
    }
    return {};
}

bool PlanTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::CheckStateRole || !index.isValid() || index.column() != FILE_COLUMN ||
        index.row() >= plans_.size() || !plans_.at(index.row()).moves()) {
        return false;
    }
    const bool ticked = value.value<Qt::CheckState>() == Qt::Checked;
    // An unchanged tick has to leave here, since the count below moves by one without looking at
    // the old value.
    if (ticked_.at(index.row()) == ticked) {
        return true;
    }
    ticked_[index.row()] = ticked;
    ticked_count_ += ticked ? 1 : -1;
    Q_EMIT dataChanged(index, index, {Qt::CheckStateRole});
    Q_EMIT ticks_changed(ticked_count_);
    return true;
}

Qt::ItemFlags PlanTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == FILE_COLUMN && index.row() < plans_.size() && plans_.at(index.row()).moves()) {
        flags |= Qt::ItemIsUserCheckable;
    }
    return flags;
}

QVariant PlanTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    switch (section) {
    case FILE_COLUMN:
        return tr("File");
    case SIZE_COLUMN:
        return tr("Size");
    case DESTINATION_COLUMN:
        return tr("Destination");
    case REASON_COLUMN:
        return tr("Reason");
    default:
        return {};
    }
}

} // namespace ordivane::ui
