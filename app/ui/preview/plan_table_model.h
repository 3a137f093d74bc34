// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// The rows of a batch plan for a table view: file, size, destination (relative to the output
// folder, the full path as tooltip), reason, and a tick on each file that will move. A model,
// so thousands of rows cost the view only the ones on screen.

#include "app/core/organizer/file_outcome.h"

#include <QAbstractTableModel>
#include <QList>

namespace ordivane::ui {

class PlanTableModel final : public QAbstractTableModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PlanTableModel)

public:
    enum Column { FILE_COLUMN, SIZE_COLUMN, DESTINATION_COLUMN, REASON_COLUMN, COLUMN_COUNT };

    explicit PlanTableModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    // Every file that moves starts ticked; a file that stays has no tick to give.
    void set_plans(const QList<FileOutcome>& plans, const QString& output_folder);
    const QList<FileOutcome>& plans() const { return plans_; }

    // Ticks (or clears) every file that moves.
    void set_all_ticked(bool ticked);
    // The ticked files, in plan order, and how many they are.
    QStringList ticked_files() const;
    int ticked_count() const { return ticked_count_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

Q_SIGNALS:
    void ticks_changed(int ticked);

private:
    QString destination_text(const FileOutcome& plan) const;

    QList<FileOutcome> plans_;
    QList<bool> ticked_;
    int ticked_count_ = 0;
    QString output_folder_;
};

} // namespace ordivane::ui
