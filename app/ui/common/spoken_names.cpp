// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/ui/common/spoken_names.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QGroupBox>
#include <QTabBar>
#include <QWidget>

namespace ordivane::ui {
namespace {

// Includes characters that draw nothing alone, such as the variation selectors and the joiner.
// "▶️" is U+25B6 followed by U+FE0F, and dropping only the first would leave an invisible
// character in the name.
bool is_picture(char32_t c) {
    return (c >= 0x1F000 && c <= 0x1FAFF) || // emoji
           (c >= 0x2300 && c <= 0x23FF) ||   // ⏹ ⏸ ⌛
           (c >= 0x25A0 && c <= 0x27BF) ||   // ▶ ⚙ ⚡ ✅ ♻
           (c >= 0x2B00 && c <= 0x2BFF) || c == 0x2139 || c == 0x203C || c == 0x2049 || c == 0xFE0F || c == 0xFE0E ||
           c == 0x200D || c == 0x20E3;
}

// Works on whole code points: most emoji lie above U+FFFF, where a single QChar holds only half of
// one.
bool holds_picture(const QString& text) {
    for (const char32_t c : text.toUcs4()) {
        if (is_picture(c)) {
            return true;
        }
    }
    return false;
}

// Text without a picture is left alone, since Qt already offers a control's own text to the screen
// reader.
void name(QWidget* widget, const QString& text) {
    if (widget->accessibleName().isEmpty() && holds_picture(text)) {
        widget->setAccessibleName(spoken_text(text));
    }
}

void name_one(QWidget* widget) {
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        name(button, button->text());
    } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
        name(group, group->title());
    } else if (auto* bar = qobject_cast<QTabBar*>(widget)) {
        // A tab bar carries one name per tab, so each is checked and named by itself.
        for (int i = 0; i < bar->count(); ++i) {
            if (bar->accessibleTabName(i).isEmpty() && holds_picture(bar->tabText(i))) {
                bar->setAccessibleTabName(i, spoken_text(bar->tabText(i)));
            }
        }
    }
}

// Names each window's controls as it is shown: the dialogs are built and shown long after the
// window, and each is shown again with the controls it has then.
class ShowWatcher final : public QObject {
public:
    using QObject::QObject;

protected:
    // Sees the events of the whole application, so the cheap type test comes first. Child widgets
    // are skipped because naming their window covers them, and false lets the event go on to its
    // receiver.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget->isWindow()) {
                name_controls_for_reading(widget);
            }
        }
        return false;
    }
};

} // namespace

// "▶️ &Start" loses both picture characters and the '&', leaving " Start", which simplified()
// turns into "Start". "Copy && Move" becomes "Copy & Move".
QString spoken_text(const QString& shown) {
    QString words;
    const QList<uint> characters = shown.toUcs4();
    for (qsizetype i = 0; i < characters.size(); ++i) {
        const char32_t c = characters[i];
        if (is_picture(c)) {
            continue;
        }
        if (c == U'&') {
            if (i + 1 < characters.size() && characters[i + 1] == U'&') {
                words += QLatin1Char('&');
                // Steps over the second '&' of the pair, which would otherwise be read as a new
                // marker.
                ++i;
            }
            continue;
        }
        const char32_t one[] = {c};
        words += QString::fromUcs4(one, 1);
    }
    return words.simplified();
}

void name_controls_for_reading(QWidget* root) {
    name_one(root);
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        name_one(widget);
    }
}

void name_windows_for_reading() {
    static QObject* watcher = nullptr;
    // Without an application nothing is recorded, so a later call can still install the watcher.
    if (watcher != nullptr || qApp == nullptr) {
        return;
    }
    watcher = new ShowWatcher(qApp);
    qApp->installEventFilter(watcher);
    // The watcher is deleted with the application; resetting the pointer lets a following
    // application install its own.
    QObject::connect(watcher, &QObject::destroyed, [] { watcher = nullptr; });
}

} // namespace ordivane::ui
