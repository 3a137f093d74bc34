// SPDX-License-Identifier: LicenseRef-Proprietary
// The window on a 1280 x 720 desktop reached through display scaling: 1920 x 1080 pixels at
// 150 % and 2560 x 1440 at 200 %. Each case runs this program again as a child, on an offscreen
// screen of that many pixels with QT_SCALE_FACTOR set (both must be in place before the
// application object exists). The child checks that the window's first frame fits the screen and
// that every button of every tab can be brought into view (by the tab's scrolling where it has
// to) and pressed.

#include "app/ui/common/theme.h"
#include "tests/support/window_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScreen>
#include <QScrollArea>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace ordivane;

namespace {

constexpr const char* CHILD = "ORDIVANE_SCALING_CHILD";

// Where `w` shows inside `window` after every scroll area around it has scrolled to it: the part
// of its rectangle no ancestor cuts off.
QRect shown_part(QWidget* w, QWidget* window) {
    for (QWidget* p = w->parentWidget(); p != nullptr && p != window; p = p->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(p)) {
            area->ensureWidgetVisible(w, 0, 0);
        }
    }
    QApplication::processEvents();
    QRect shown = w->rect();
    QPoint offset;
    QWidget* child = w;
    for (QWidget* p = w->parentWidget(); p != nullptr; p = p->parentWidget()) {
        offset += child->pos();
        shown = shown.translated(child->pos()).intersected(p->rect());
        child = p;
        if (p == window) {
            break;
        }
    }
    return shown.translated(-offset);
}

} // namespace

class TestWindowScaling final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void every_button_reachable_data();
    void every_button_reachable();
    void reachable_here();
};

void TestWindowScaling::every_button_reachable_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QString>("scale");
    QTest::newRow("1920 x 1080 at 150 %") << 1920 << 1080 << QStringLiteral("1.5");
    QTest::newRow("2560 x 1440 at 200 %") << 2560 << 1440 << QStringLiteral("2");
}

void TestWindowScaling::every_button_reachable() {
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QString, scale);
    if (qEnvironmentVariableIsSet(CHILD)) {
        QSKIP("run by the parent only");
    }
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString config = dir.filePath(QStringLiteral("screen.json"));
    QFile file(config);
    QVERIFY(file.open(QIODevice::WriteOnly));
    const QJsonObject screen{{"name", "scaled"},     {"x", 0},           {"y", 0},
                             {"width", width},       {"height", height}, {"logicalDpi", 96},
                             {"logicalBaseDpi", 96}, {"dpr", 1.0}};
    file.write(QJsonDocument(QJsonObject{{"screens", QJsonArray{screen}}}).toJson());
    file.close();

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config);
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), scale);
    env.insert(QString::fromLatin1(CHILD), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The child's report goes to a file: under Wine a Qt Test report reaches no pipe.
    const QString report = dir.filePath(QStringLiteral("report.txt"));
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("reachable_here"), QStringLiteral("-o"), report + QStringLiteral(",txt")});
    QVERIFY(child.waitForFinished(240000));
    QFile written(report);
    const QByteArray output = child.readAll() + (written.open(QIODevice::ReadOnly) ? written.readAll() : QByteArray());
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());
    QVERIFY2(output.contains("PASS   : TestWindowScaling::reachable_here()"), output.constData());
}

void TestWindowScaling::reachable_here() {
    if (!qEnvironmentVariableIsSet(CHILD)) {
        QSKIP("run as the child of every_button_reachable");
    }
    QApplication::setStyle(QStringLiteral("Fusion"));
    ui::apply_default_font(*qApp);
    ui::apply_dark_theme(*qApp);
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    QCOMPARE(room.size(), QSize(1280, 720));

    test::WindowFixture f;
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    const QRect frame = f.window->frameGeometry();
    QVERIFY2(
        room.contains(frame),
        qPrintable(
            QStringLiteral("frame %1,%2 %3x%4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())));
    // The smallest the user can make it fits too.
    f.window->resize(f.window->minimumSize());
    QApplication::processEvents();

    auto* tabs = f.child<QTabWidget>("tabs");
    QStringList unreachable;
    int checked = 0;
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QWidget* page = tabs->currentWidget();
        for (QAbstractButton* button : page->findChildren<QAbstractButton*>()) {
            if (!button->isVisibleTo(page) || button->window() != f.window.get()) {
                continue;
            }
            checked += 1;
            const QRect shown = shown_part(button, f.window.get());
            if (shown != button->rect()) {
                unreachable << QStringLiteral("%1: %2 (%3) shows %4x%5 of %6x%7")
                                   .arg(tabs->tabText(i), button->objectName(), button->text())
                                   .arg(shown.width())
                                   .arg(shown.height())
                                   .arg(button->width())
                                   .arg(button->height());
            }
        }
    }
    QVERIFY(checked > 10);
    for (const char* name : {"startButton", "stopButton"}) {
        QVERIFY2(f.child<QAbstractButton>(name) != nullptr, name);
    }
    QVERIFY2(unreachable.isEmpty(), qPrintable(unreachable.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestWindowScaling)
#include "tst_window_scaling.moc"
