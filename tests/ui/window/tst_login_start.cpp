// SPDX-License-Identifier: LicenseRef-Proprietary
// "Start Ordivane when I log in" in the Settings tab against a real XDG autostart entry in a
// private configuration folder (the real Run value on Windows): the box shows the entry's state at start, a click
// writes or removes the entry, a failure is reported and the box then shows the real state, and the setting never goes
// into the settings file.

#include "app/core/common/autostart.h"
#include "tests/support/env_var.h"
#include "tests/support/locked_folder.h"
#include "tests/support/login_start_place.h"
#include "tests/support/window_fixture.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QtTest>

using namespace ordivane;

namespace {

QString read_text(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A window whose configuration folder is private to the test. `registered` lays down a login
// start before the window is built.
struct LoginFixture {
    test::TestSandbox sandbox;
    test::LoginStartPlace place{sandbox};
    std::unique_ptr<test::WindowFixture> f;

    explicit LoginFixture(bool registered) {
        if (registered && !set_autostart_enabled(true, QStringLiteral("/opt/ordivane/bin/ordivane"))) {
            qFatal("cannot lay down the login start");
        }
        f = std::make_unique<test::WindowFixture>();
    }
    QCheckBox* box() const { return f->child<QCheckBox>("autostart_check"); }
};

} // namespace

class TestLoginStart final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void state_at_start_data();
    void state_at_start();
    void clicks_write_and_remove_the_entry();
    void failure_data();
    void failure();
    void not_a_saved_setting();
};

void TestLoginStart::state_at_start_data() {
    QTest::addColumn<bool>("registered");
    QTest::newRow("no entry") << false;
    QTest::newRow("entry") << true;
}

void TestLoginStart::state_at_start() {
    QFETCH(bool, registered);
    LoginFixture l(registered);
    QCOMPARE(l.box()->text(), QStringLiteral("Start Ordivane when I log in"));
    QCOMPARE(l.box()->isChecked(), registered);
    // Showing the state wrote nothing.
    QCOMPARE(l.place.registered(), registered);
    QVERIFY(l.f->dialogs.requests().isEmpty());
}

void TestLoginStart::clicks_write_and_remove_the_entry() {
    LoginFixture l(false);
    l.box()->click();
    QVERIFY(l.box()->isChecked());
    QVERIFY(is_autostart_enabled());
    QCOMPARE(l.place.command(), test::LoginStartPlace::command_for(QCoreApplication::applicationFilePath()));
    QCOMPARE(l.f->feed_messages().first(), QStringLiteral("🚀 Ordivane will start when you log in"));

    l.box()->click();
    QVERIFY(!l.box()->isChecked());
    QVERIFY(!l.place.registered());
    QCOMPARE(l.f->feed_messages().first(), QStringLiteral("🚀 Ordivane will no longer start when you log in"));
    QVERIFY(l.f->dialogs.requests().isEmpty());
}

void TestLoginStart::failure_data() {
    QTest::addColumn<bool>("registered"); // the state before the click, which stays
    QTest::addColumn<QString>("first_line");
    QTest::newRow("cannot register") << false << QStringLiteral("Ordivane could not be set to start when you log in.");
    QTest::newRow("cannot remove") << true
                                   << QStringLiteral("Ordivane could not be kept from starting when you log in.");
}

void TestLoginStart::failure() {
    QFETCH(bool, registered);
    QFETCH(QString, first_line);
    LoginFixture l(registered);
    const QString folder = l.sandbox.make_dir(QStringLiteral("cfg/autostart"));
    const test::LockedFolder locked(folder);
    if (!locked.effective()) {
        QSKIP("this file system lets the test's user write into a locked folder");
    }

    l.box()->click();

    QCOMPARE(l.box()->isChecked(), registered);
    QCOMPARE(l.place.registered(), registered);
    const QList<test::DialogRequest> boxes = l.f->dialogs.messages();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].icon, QMessageBox::Warning);
    QCOMPARE(boxes[0].title, QStringLiteral("Login Start"));
    QCOMPARE(boxes[0].text,
             first_line +
                 QStringLiteral("\n\nThe entry is kept at:\n%1\n\nThe log file says why.").arg(autostart_location()));
    QVERIFY(l.f->log.contains(QStringLiteral(" the login start at ")));
}

void TestLoginStart::not_a_saved_setting() {
    LoginFixture l(false);
    l.box()->click();
    l.f->window->save_config();
    const QString saved = read_text(QStringLiteral("config.json"));
    QVERIFY(!saved.isEmpty());
    QVERIFY2(!saved.contains(QStringLiteral("autostart")) && !saved.contains(QStringLiteral("login")),
             qPrintable(saved));

    // Reset and load leave the entry and the box alone.
    l.f->dialogs.answer_message(QMessageBox::Yes);
    l.f->window->reset_config();
    l.f->window->load_config();
    QVERIFY(l.box()->isChecked());
    QVERIFY(is_autostart_enabled());
}

QTEST_MAIN(TestLoginStart)
#include "tst_login_start.moc"
