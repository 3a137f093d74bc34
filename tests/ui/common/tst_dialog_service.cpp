// SPDX-License-Identifier: LicenseRef-Proprietary
// The application's own busy box, a real QMessageBox with only Cancel: the user can close it
// with Cancel, Escape or a close request, and its owner hears of that; the owner's own close
// tells nothing.
#include "app/ui/common/dialog_service.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QtTest>

using namespace ordivane;

namespace {

// Drives a busy box from QtDialogService through the real QMessageBox behind it and counts how
// often the dismissal callback runs. shown_box finds that box among the application's top-level
// widgets by visibility and exact title, so a hidden box counts as closed and null means that none
// is on screen. Both tests register the callback before anything is closed: closing by the user
// must bring the count to 1, closing by the owner must leave it at 0.
QMessageBox* shown_box(const QString& title) {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (box != nullptr && box->isVisible() && box->windowTitle() == title) {
            return box;
        }
    }
    return nullptr;
}

} // namespace

class TestDialogService final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void busy_box_closed_by_the_user_data();
    void busy_box_closed_by_the_user();
    void busy_box_closed_by_its_owner();
};

void TestDialogService::busy_box_closed_by_the_user_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancel") << "cancel";
    QTest::newRow("Escape") << "escape";
    QTest::newRow("close request") << "close";
}

void TestDialogService::busy_box_closed_by_the_user() {
    QFETCH(QString, how);
    QWidget parent;
    parent.show();
    ui::QtDialogService dialogs;
    const std::unique_ptr<ui::BusyBox> busy =
        dialogs.show_busy_box(&parent, QStringLiteral("Checking for Updates"), QStringLiteral("Please wait."));
    int dismissed = 0;
    busy->on_dismissed([&dismissed] { ++dismissed; });
    QMessageBox* box = shown_box(QStringLiteral("Checking for Updates"));
    QVERIFY(box != nullptr);
    QCOMPARE(box->buttons().size(), 1);
    // The cancel row clicks the first button without asking which one it is, so its role is
    // settled here.
    QCOMPARE(box->standardButton(box->buttons().first()), QMessageBox::Cancel);
    if (how == u"cancel") {
        box->buttons().first()->click();
    } else if (how == u"escape") {
        QTest::keyClick(box, Qt::Key_Escape);
    } else {
        QVERIFY(box->close());
    }
    // Keeps the event loop running while it waits, so a box that hides on a later event still
    // passes.
    QTRY_VERIFY(shown_box(QStringLiteral("Checking for Updates")) == nullptr);
    QCOMPARE(dismissed, 1);
    busy->close(); // the owner's close afterwards does nothing more
    QCOMPARE(dismissed, 1);
}

void TestDialogService::busy_box_closed_by_its_owner() {
    QWidget parent;
    parent.show();
    ui::QtDialogService dialogs;
    const std::unique_ptr<ui::BusyBox> busy =
        dialogs.show_busy_box(&parent, QStringLiteral("Checking for Updates"), QStringLiteral("Please wait."));
    int dismissed = 0;
    busy->on_dismissed([&dismissed] { ++dismissed; });
    QVERIFY(shown_box(QStringLiteral("Checking for Updates")) != nullptr);
    busy->close();
    // Checked without waiting, unlike the user's case: the box must be hidden by the time close()
    // returns.
    QVERIFY(shown_box(QStringLiteral("Checking for Updates")) == nullptr);
    QCOMPARE(dismissed, 0);
}

QTEST_MAIN(TestDialogService)
#include "tst_dialog_service.moc"
