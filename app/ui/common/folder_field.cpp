// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/ui/common/folder_field.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>

#include <optional>

namespace ordivane::ui {

namespace {

// The one local folder the drag carries, if that is what it carries.
std::optional<QString> dropped_folder(const QMimeData* data) {
    // Several items dragged together are refused as a whole rather than one being picked from
    // them.
    if (data == nullptr || !data->hasUrls() || data->urls().size() != 1) {
        return std::nullopt;
    }
    const QUrl url = data->urls().constFirst();
    if (!url.isLocalFile() || !QFileInfo(url.toLocalFile()).isDir()) {
        return std::nullopt;
    }
    return QDir::toNativeSeparators(QDir::cleanPath(url.toLocalFile()));
}

// Takes the field's drag and drop events before QLineEdit, which would insert a URL's text (or,
// read-only, refuse it).
class FolderDropFilter final : public QObject {
public:
    // The field is the filter's parent and deletes it, so the reference needs no guard.
    explicit FolderDropFilter(QLineEdit& field) : QObject(&field), field_(field) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &field_) {
            return false;
        }
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            // Checked on every move as well as on entry, so the cursor shows a refusal before the
            // drop.
            if (field_.isEnabled() && dropped_folder(drag->mimeData())) {
                drag->acceptProposedAction();
            } else {
                drag->ignore();
            }
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            // Checked afresh: the field may have been disabled, or the folder removed, since the
            // last move.
            if (const std::optional<QString> folder = dropped_folder(drop->mimeData()); folder && field_.isEnabled()) {
                // setText replaces the whole text and works on a read-only field; it emits
                // textChanged but not textEdited.
                field_.setText(*folder);
                drop->acceptProposedAction();
            } else {
                drop->ignore();
            }
            return true;
        }
        default:
            return false;
        }
    }

private:
    QLineEdit& field_;
};

// Climbs from `path` until a folder exists. With only "/data" present, "/data/a/b" goes to
// "/data/a" and then "/data"; the path of a file gives the folder holding it. Blank input gives an
// empty result.
QString existing_part(const QString& path) {
    if (path.trimmed().isEmpty()) {
        return {};
    }
    QString folder = QDir::cleanPath(QDir::fromNativeSeparators(path));
    while (!QFileInfo(folder).isDir()) {
        const QString parent = QFileInfo(folder).path();
        // A root is its own parent, so a missing drive ends the climb here instead of looping
        // forever.
        if (parent == folder) {
            return {};
        }
        folder = parent;
    }
    return QDir::toNativeSeparators(folder);
}

} // namespace

// `fallback` also serves when `current` is filled in but no part of it exists, as on a drive that
// is gone.
QString dialog_start_folder(const QString& current, const QString& fallback) {
    if (QString folder = existing_part(current); !folder.isEmpty()) {
        return folder;
    }
    if (QString folder = existing_part(fallback); !folder.isEmpty()) {
        return folder;
    }
    return QDir::toNativeSeparators(QDir::homePath());
}

void accept_folder_drops(QLineEdit& field) {
    // Without this the drag events would not reach the filter.
    field.setAcceptDrops(true);
    field.installEventFilter(new FolderDropFilter(field));
}

} // namespace ordivane::ui
