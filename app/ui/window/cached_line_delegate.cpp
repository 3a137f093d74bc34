// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/ui/window/cached_line_delegate.h"

#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>

namespace ordivane::ui {

namespace {

// Far more than the feed's 100 lines; past it the sizes are measured afresh.
constexpr qsizetype SIZE_CACHE_LIMIT = 2000;

} // namespace

// Draws and measures list rows from caches, so that a row seen before costs a lookup. Both methods
// complete the option with initStyleOption and build a key from it; on a miss the base class does
// the work and the result is kept. Pictures go to the application-wide QPixmapCache, which may
// drop them, while sizes stay in this delegate.
void CachedLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem shown = option;
    initStyleOption(&shown, index);
    const qreal ratio = painter->device()->devicePixelRatio();
    // Everything the picture depends on: the text, its font and colours, the row's size and
    // state (selected, hovered, alternate background) and the screen's pixel ratio.
    const QString key = QStringLiteral("ordivane_feed_line|%1x%2@%3|%4|%5|%6|%7|")
                            .arg(option.rect.width())
                            .arg(option.rect.height())
                            .arg(ratio)
                            .arg(static_cast<int>(shown.state.toInt()))
                            .arg(static_cast<int>(shown.features.toInt()))
                            .arg(shown.palette.cacheKey())
                            .arg(shown.font.key()) +
                        shown.text;
    QPixmap picture;
    if (!QPixmapCache::find(key, &picture)) {
        // At a ratio of 1.5 a row of 200 by 20 gets 300 by 30 pixels, yet is still painted in 200
        // by 20 coordinates.
        picture = QPixmap(option.rect.size() * ratio);
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::transparent);
        QPainter picture_painter(&picture);
        QStyleOptionViewItem at_origin = option;
        // The pixmap holds just this row, so it is painted at the origin; the key can then leave
        // out the row's position.
        at_origin.rect.moveTo(0, 0);
        QStyledItemDelegate::paint(&picture_painter, at_origin, index);
        picture_painter.end();
        QPixmapCache::insert(key, picture);
    }
    painter->drawPixmap(option.rect.topLeft(), picture);
}

QSize CachedLineDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem measured = option;
    initStyleOption(&measured, index);
    const QString key =
        QStringLiteral("%1|%2|").arg(measured.font.key()).arg(static_cast<int>(measured.features.toInt())) +
        measured.text;
    const auto found = sizes_.constFind(key);
    if (found != sizes_.constEnd()) {
        return *found;
    }
    // Emptying the whole table bounds its growth without tracking which entries are old.
    if (sizes_.size() >= SIZE_CACHE_LIMIT) {
        sizes_.clear();
    }
    const QSize size = QStyledItemDelegate::sizeHint(option, index);
    sizes_.insert(key, size);
    return size;
}

} // namespace ordivane::ui
