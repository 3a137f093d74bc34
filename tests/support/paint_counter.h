// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// Counts the paint events a widget receives: a widget asked to repaint that is painted while
// some work is under way shows that the GUI thread is not held by that work.

#include <QEvent>
#include <QObject>
#include <QTest>
#include <QWidget>

namespace ordivane::test {

class PaintCounter final : public QObject {
public:
    explicit PaintCounter(QWidget* widget) : QObject(widget) { widget->installEventFilter(this); }

    int count() const { return count_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++count_;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    int count_ = 0;
};

// Asks `widget` to repaint and waits for the paint: false when the GUI thread did not get to it.
[[nodiscard]] inline bool repaints(QWidget* widget, const PaintCounter& counter) {
    const int before = counter.count();
    widget->update();
    return QTest::qWaitFor([&] { return counter.count() > before; }, 3000);
}

} // namespace ordivane::test
