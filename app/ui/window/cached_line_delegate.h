// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// Lays out and draws each line of a list once: the size of each text and the picture of each
// row (QPixmapCache) are kept, so that a new line on top of the activity feed costs that one
// line. Colour emoji are decoded and scaled again at every measuring and every drawing, and the
// list measures every line and repaints every visible one whenever a line is put on top.

#include <QHash>
#include <QSize>
#include <QStyledItemDelegate>

namespace ordivane::ui {

class CachedLineDelegate final : public QStyledItemDelegate {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CachedLineDelegate)

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    mutable QHash<QString, QSize> sizes_;
};

} // namespace ordivane::ui
