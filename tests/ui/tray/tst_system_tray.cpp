// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/ui/tray/system_tray.h"
#include "tests/support/log_capture.h"
#include "tests/support/scripted_tray.h"
#include "tests/support/test_sandbox.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QSignalSpy>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QtTest>

using namespace ordivane;
using ordivane::ui::SystemTrayManager;

namespace {

using test::ScriptedTray;

// A window with the five tabs the tray menu switches between.
struct FakeWindow {
    // Declared before `tabs` because the tab widget's initializer takes this window's address as
    // its parent. The window then owns the tab widget and deletes it, so `tabs` stays a plain
    // pointer that nobody deletes by hand.
    QWidget window;
    QTabWidget* tabs = new QTabWidget(&window);
    FakeWindow() {
        // The order fixes the tab indices: Dashboard 0, Settings 1, Analytics 2, Rules 3, Logs 4.
        // The menu test expects 1, 2 and 4 for its entries, so adding or moving a name here means
        // changing those numbers too.
        for (const char* name : {"Dashboard", "Settings", "Analytics", "Rules", "Logs"}) {
            tabs->addTab(new QWidget, QString::fromLatin1(name));
        }
    }
};

// Flattens one menu level into a list that can be compared in a single step. A separator becomes
// "-", so a missing or misplaced one fails the comparison as well. A submenu appears only as its
// title; its own entries need a second call on that submenu.
QStringList menu_texts(const QMenu* menu) {
    QStringList out;
    for (QAction* action : menu->actions()) {
        out.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    return out;
}

// Depth-first search by exact text. An action is compared before its submenu is entered, so
// looking for "Quick Actions" yields the action that owns the submenu, while "View Logs" is found
// inside it. Returns nullptr when nothing matches; callers below use the result directly, so the
// text they pass must exist in the menu.
QAction* find_action(const QMenu* menu, const QString& text) {
    for (QAction* action : menu->actions()) {
        if (action->text() == text) {
            return action;
        }
        if (action->menu()) {
            if (QAction* inner = find_action(action->menu(), text)) {
                return inner;
            }
        }
    }
    return nullptr;
}

// Plain mean of the three channels, from 0 to 255, with alpha ignored. The folder's top blue (0,
// 120, 215) gives about 111.7, far below the 200 and 240 that the icon test asks of white.
double luminance(QRgb pixel) {
    return (qRed(pixel) + qGreen(pixel) + qBlue(pixel)) / 3.0;
}

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in `_data` supplies the rows for the
// slot of the same name. Each test builds its own sandbox, tray and window ahead of the manager,
// so the manager, which is handed all of them, is destroyed first.
class TestSystemTray final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void generated_icon_pixels_data();
    void generated_icon_pixels();
    void icon_file_choice();
    void installed_icon_when_nothing_beside_the_program();
    void no_tray_means_no_icon_and_silent_operations();
    void menu_layout_and_actions();
    void monitoring_state_texts();
    void window_toggle_texts_and_balloons();
    void activation_reasons();
    void notification_texts_data();
    void notification_texts();
    void cleanup_twice();
};

void TestSystemTray::generated_icon_pixels_data() {
    QTest::addColumn<int>("size");
    QTest::addColumn<QPoint>("inside_body");  // well inside the folder body
    QTest::addColumn<QPoint>("check_mark");   // on the check mark's corner, or (-1,-1)
    QTest::addColumn<QPoint>("yellow_point"); // one of the three points, or (-1,-1)
    // The amount of detail grows with the size: 16 has neither check mark nor yellow points, 24
    // has only the check mark, 32 and 48 have both. A (-1, -1) entry is no pixel position; it
    // makes the test require that the detail appears nowhere in the image.
    QTest::newRow("16") << 16 << QPoint(4, 10) << QPoint(-1, -1) << QPoint(-1, -1);
    QTest::newRow("24") << 24 << QPoint(5, 17) << QPoint(10, 15) << QPoint(-1, -1);
    QTest::newRow("32") << 32 << QPoint(6, 24) << QPoint(14, 20) << QPoint(24, 11);
    QTest::newRow("48") << 48 << QPoint(9, 36) << QPoint(21, 31) << QPoint(36, 16);
}

void TestSystemTray::generated_icon_pixels() {
    QFETCH(int, size);
    QFETCH(QPoint, inside_body);
    QFETCH(QPoint, check_mark);
    QFETCH(QPoint, yellow_point);
    test::TestSandbox sandbox;
    ScriptedTray tray(false);
    FakeWindow w;
    SystemTrayManager manager(nullptr, &w.window, w.tabs, tray, sandbox.root());
    const QIcon icon = manager.generate_default_icon();
    // Checked before the pixmap is taken, because QIcon can scale a larger picture down to the
    // requested size and a missing size would go unnoticed.
    QVERIFY(icon.availableSizes().contains(QSize(size, size)));
    // ARGB32 stores colours without premultiplied alpha, so the channel checks below read true
    // colour values even on partly transparent pixels.
    const QImage image = icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(image.size(), QSize(size, size));

    // Corners outside the folder stay fully transparent.
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(image.pixel(size - 1, size - 1)), 0);
    QCOMPARE(qAlpha(image.pixel(size - 1, 0)), 0);

    // The body is blue from the gradient (#0078d7 to #005a9e), opaque.
    const QRgb body = image.pixel(inside_body);
    QCOMPARE(qAlpha(body), 255);
    QVERIFY2(qBlue(body) > 150 && qRed(body) < 30, qPrintable(QColor(body).name()));

    // The body's bottom is darker than its top: the gradient runs over the whole image height.
    const int top = static_cast<int>(std::floor(18 * size / 64.0)) + 2;
    const int bottom = static_cast<int>(std::floor(56 * size / 64.0)) - 2;
    QVERIFY(qBlue(image.pixel(inside_body.x(), bottom)) < qBlue(image.pixel(inside_body.x(), top)));

    // Absence can only be shown by scanning every pixel, so these flags serve the rows without a
    // check mark or yellow points. Rows that have the detail test one pixel instead, with wider
    // colour limits that leave room for blending at its edges.
    bool any_white = false;
    bool any_yellow = false;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const QRgb p = image.pixel(x, y);
            any_white |= qAlpha(p) == 255 && luminance(p) > 240;
            any_yellow |= qAlpha(p) > 200 && qRed(p) > 200 && qGreen(p) > 140 && qBlue(p) < 80;
        }
    }
    if (check_mark.x() < 0) {
        QVERIFY(!any_white);
    } else {
        QVERIFY2(luminance(image.pixel(check_mark)) > 200, qPrintable(QColor(image.pixel(check_mark)).name()));
    }
    if (yellow_point.x() < 0) {
        QVERIFY(!any_yellow);
    } else {
        const QRgb p = image.pixel(yellow_point);
        QVERIFY2(qRed(p) > 150 && qBlue(p) < 120, qPrintable(QColor(p).name()));
    }
}

// The blocks run in order on one path: first no file, then a file that is not an image, then a
// real PNG written over it. Each block captures its own log, so a message from an earlier step
// cannot satisfy a later check.
void TestSystemTray::icon_file_choice() {
    test::TestSandbox sandbox;
    ScriptedTray tray(false);
    FakeWindow w;
    SystemTrayManager manager(nullptr, &w.window, w.tabs, tray, sandbox.root());
    const QString icon_path = sandbox.path(QStringLiteral("app/resources/icon.png"));

    {
        test::LogCapture log;
        const QIcon icon = manager.create_icon();
        QVERIFY(!icon.isNull());
        QVERIFY(log.contains(QStringLiteral("Icon file not found at %1, generating default icon").arg(icon_path)));
        QVERIFY(log.contains(QStringLiteral("Generated professional custom tray icon with multiple sizes")));
    }
    {
        sandbox.write_file(QStringLiteral("app/resources/icon.png"), "not an image");
        test::LogCapture log;
        const QIcon icon = manager.create_icon();
        QVERIFY(!icon.isNull());
        QVERIFY(log.messages_at(QStringLiteral("WARNING"))
                    .contains(QStringLiteral("Failed to load pixmap from %1").arg(icon_path)));
        QVERIFY(log.contains(QStringLiteral("Generated professional custom tray icon")));
    }
    {
        QImage red(100, 50, QImage::Format_ARGB32);
        red.fill(Qt::red);
        // The save needs the folder to exist already, since QImage does not create directories;
        // the previous block put a file at this same path.
        QVERIFY(red.save(icon_path, "PNG"));
        test::LogCapture log;
        const QIcon icon = manager.create_icon();
        QVERIFY(log.contains(QStringLiteral("Custom icon loaded from %1").arg(icon_path)));
        // Scaled to fit, aspect ratio kept: a 2:1 image becomes 48x24 in the 48 square.
        QVERIFY(icon.availableSizes().contains(QSize(48, 24)));
        QCOMPARE(icon.pixmap(QSize(48, 24)).toImage().pixelColor(10, 10), QColor(Qt::red));
    }
    {
        test::LogCapture log;
        // Called directly, since none of the icon file cases above leads to this fallback.
        const QIcon fallback = manager.generate_simple_fallback_icon();
        QVERIFY(log.contains(QStringLiteral("Created simple fallback icon")));
        const QImage image = fallback.pixmap(64, 64).toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        const QColor rim = image.pixelColor(32, 5);
        QCOMPARE(rim, QColor(0, 120, 215));
    }
}

// The program folder is `prefix/bin`, so the installed icon is reached through the sibling
// `prefix/share` tree. Nothing is placed under `prefix/bin/app/resources`, which forces the second
// choice.
void TestSystemTray::installed_icon_when_nothing_beside_the_program() {
    test::TestSandbox sandbox;
    ScriptedTray tray(false);
    FakeWindow w;
    const QString root = sandbox.make_dir(QStringLiteral("prefix/bin"));
    SystemTrayManager manager(nullptr, &w.window, w.tabs, tray, root);
    const QString installed =
        sandbox.path(QStringLiteral("prefix/share/icons/hicolor/256x256/apps/com.quorvel.ordivane.png"));
    QDir().mkpath(QFileInfo(installed).absolutePath());
    QImage green(256, 256, QImage::Format_ARGB32);
    green.fill(Qt::green);
    QVERIFY(green.save(installed, "PNG"));

    test::LogCapture log;
    const QIcon icon = manager.create_icon();
    QVERIFY(log.contains(QStringLiteral("Icon file not found at %1/app/resources/icon.png, using the installed icon %2")
                             .arg(root, installed)));
    QVERIFY(log.contains(QStringLiteral("Custom icon loaded from %1").arg(installed)));
    // Finding the installed icon must end the search; the generated icon is only the last resort.
    QVERIFY(!log.contains(QStringLiteral("generating default icon")));
    // A uniformly green picture keeps its colour when scaled from 256 to 16, so one pixel in the
    // middle is enough to tell it from the generated blue folder.
    QCOMPARE(icon.pixmap(QSize(16, 16)).toImage().pixelColor(8, 8), QColor(Qt::green));
}

void TestSystemTray::no_tray_means_no_icon_and_silent_operations() {
    test::TestSandbox sandbox;
    ScriptedTray tray(false);
    FakeWindow w;
    // Capturing starts before the manager is built because the warning comes from its constructor.
    // The whole WARNING list is compared, so a second warning would fail too.
    test::LogCapture log;
    SystemTrayManager manager(nullptr, &w.window, w.tabs, tray, sandbox.root());
    QCOMPARE(log.messages_at(QStringLiteral("WARNING")),
             QStringList{QStringLiteral("System tray not available on this system")});
    QVERIFY(manager.tray_icon() == nullptr);
    manager.show_notification(QStringLiteral("t"), QStringLiteral("m"));
    QVERIFY(log.messages_at(QStringLiteral("DEBUG"))
                .contains(QStringLiteral("Tray icon not visible, skipping notification")));
    // The monitoring state is remembered even without an icon to display it.
    manager.update_monitoring_state(true);
    QVERIFY(manager.is_monitoring());
    // With no tray there is nothing to inspect after these calls. They must simply return, and the
    // final check shows that none of them raised a balloon.
    manager.toggle_window();
    manager.cleanup();
    QVERIFY(tray.balloons.isEmpty());
}

void TestSystemTray::menu_layout_and_actions() {
    test::TestSandbox sandbox;
    ScriptedTray tray(true);
    FakeWindow w;
    SystemTrayManager manager(nullptr, &w.window, w.tabs, tray, sandbox.root());
    QVERIFY(manager.tray_icon() != nullptr);
    QCOMPARE(manager.tray_icon()->toolTip(), QStringLiteral("Ordivane"));
    QMenu* menu = manager.menu();
    QVERIFY(menu);
    QCOMPARE(manager.tray_icon()->contextMenu(), menu);
    const QStringList expected{
        QStringLiteral("Ordivane"),         QStringLiteral("-"), QStringLiteral("Show Window"),   QStringLiteral("-"),
        QStringLiteral("Start Monitoring"), QStringLiteral("-"), QStringLiteral("Quick Actions"), QStringLiteral("-"),
        QStringLiteral("Settings"),         QStringLiteral("-"), QStringLiteral("Exit")};
    QCOMPARE(menu_texts(menu), expected);
    QAction* header = menu->actions().first();
    QVERIFY(!header->isEnabled());
    QVERIFY(header->font().bold());
    QMenu* quick = find_action(menu, QStringLiteral("Quick Actions"))->menu();
    QCOMPARE(menu_texts(quick),
             (QStringList{QStringLiteral("Open Watch Folder"), QStringLiteral("Open Output Folder"),
                          QStringLiteral("-"), QStringLiteral("View Statistics"), QStringLiteral("View Logs")}));

    // Pairs a menu text with a pointer to the signal it must emit, so one loop covers the entries
    // that do nothing but signal. Only signals without parameters fit this member type.
    struct SignalCase {
        const char* entry;
        void (SystemTrayManager::*signal)();
    };
    const SignalCase cases[] = {{"Open Watch Folder", &SystemTrayManager::open_watch_folder},
                                {"Open Output Folder", &SystemTrayManager::open_output_folder},
                                {"Exit", &SystemTrayManager::exit_app}};
    for (const SignalCase& c : cases) {
        // A new spy for each entry, made before the trigger, so a count of 1 means this click
        // emitted the signal exactly once. An entry connected twice would give 2.
        QSignalSpy spy(&manager, c.signal);
        find_action(menu, QString::fromLatin1(c.entry))->trigger();
        QCOMPARE(spy.count(), 1);
    }

    const std::pair<const char*, int> tab_entries[] = {{"View Statistics", 2}, {"View Logs", 4}, {"Settings", 1}};
    for (const auto& [entry, index] : tab_entries) {
        // Starting from tab 0, which is no entry's target, proves that the click itself moved the
        // selection.
        w.tabs->setCurrentIndex(0);
        QSignalSpy shown(&manager, &SystemTrayManager::show_window);
        find_action(menu, QString::fromLatin1(entry))->trigger();
        QCOMPARE(shown.count(), 1);
        QCOMPARE(w.tabs->currentIndex(), index);
    }
}

void TestSystemTray::monitoring_state_texts() {
    test::TestSandbox sandbox;
    ScriptedTray tray(true);
    FakeWindow w;
    SystemTrayManager manager(nullptr, &w.window, w.tabs, tray, sandbox.root());
    // The spies only count; nothing here acts on the signals, which is how a refused start is
    // imitated. The entry's text therefore follows `update_monitoring_state` and not the click.
    QSignalSpy start(&manager, &SystemTrayManager::start_monitoring);
    QSignalSpy stop(&manager, &SystemTrayManager::stop_monitoring);

    // A start the window refuses leaves the entry as it was.
    manager.monitor_action()->trigger();
    QCOMPARE(start.count(), 1);
    QCOMPARE(manager.monitor_action()->text(), QStringLiteral("Start Monitoring"));

    manager.update_monitoring_state(true);
    QCOMPARE(manager.monitor_action()->text(), QStringLiteral("Stop Monitoring"));
    QCOMPARE(manager.tray_icon()->toolTip(), QStringLiteral("Ordivane (Active)"));
    // The same action now emits the stop signal, because the manager was told that monitoring is
    // active.
    manager.monitor_action()->trigger();
    QCOMPARE(stop.count(), 1);

    manager.update_monitoring_state(false);
    QCOMPARE(manager.monitor_action()->text(), QStringLiteral("Start Monitoring"));
    QCOMPARE(manager.tray_icon()->toolTip(), QStringLiteral("Ordivane (Stopped)"));
}

void TestSystemTray::window_toggle_texts_and_balloons() {
    test::TestSandbox sandbox;
    ScriptedTray tray(true);
    FakeWindow w;
    SystemTrayManager manager(nullptr, &w.window, w.tabs, tray, sandbox.root());
    // The window's own show_from_tray: show, then the emoji text.
    connect(&manager, &SystemTrayManager::show_window, &w.window, [&] {
        w.window.show();
        manager.show_action()->setText(QStringLiteral("📦 Hide to Tray"));
    });
    // Shown directly and not through the manager, so the entry still carries its initial text
    // although the window is visible. The next trigger hides the window all the same: the choice
    // depends on visibility, not on the text.
    w.window.show();
    QCOMPARE(manager.show_action()->text(), QStringLiteral("Show Window"));

    manager.show_action()->trigger(); // visible -> hide
    QVERIFY(!w.window.isVisible());
    QCOMPARE(manager.show_action()->text(), QStringLiteral("Show Window"));
    QCOMPARE(tray.balloons.size(), 1);
    QCOMPARE(tray.balloons[0].title, QStringLiteral("Minimized to Tray"));
    QCOMPARE(tray.balloons[0].message, QStringLiteral("Ordivane is running in the background"));
    QCOMPARE(tray.balloons[0].msecs, 5000);
    QVERIFY(tray.balloons[0].has_picture);

    manager.show_action()->trigger(); // hidden -> show
    QVERIFY(w.window.isVisible());
    // The connected handler has just set the emoji text while the signal was being emitted. The
    // plain text found here means the manager writes its own afterwards.
    QCOMPARE(manager.show_action()->text(), QStringLiteral("Hide to Tray"));

    // This path leaves the handler's emoji text in place, unlike the toggle above.
    manager.show_window_and_tab(4);
    QCOMPARE(manager.show_action()->text(), QStringLiteral("📦 Hide to Tray"));
    QCOMPARE(w.tabs->currentIndex(), 4);
}

void TestSystemTray::activation_reasons() {
    test::TestSandbox sandbox;
    ScriptedTray tray(true);
    FakeWindow w;
    SystemTrayManager manager(nullptr, &w.window, w.tabs, tray, sandbox.root());
    QSignalSpy shown(&manager, &SystemTrayManager::show_window);
    // The window must be visible first: if a context or middle click toggled it by mistake, it
    // would become hidden and the check below would fail.
    w.window.show();

    manager.on_tray_activated(QSystemTrayIcon::Context);
    manager.on_tray_activated(QSystemTrayIcon::MiddleClick);
    QVERIFY(w.window.isVisible());
    QCOMPARE(shown.count(), 0);

    manager.on_tray_activated(QSystemTrayIcon::Trigger); // single click toggles
    QVERIFY(!w.window.isVisible());

    // The count covers the whole test, so 1 also proves that the single click hid the window
    // without emitting `show_window`. Nothing is connected to the signal here, so only its
    // emission is checked.
    manager.on_tray_activated(QSystemTrayIcon::DoubleClick);
    QCOMPARE(shown.count(), 1);
}

void TestSystemTray::notification_texts_data() {
    QTest::addColumn<int>("which"); // 0 file ok, 1 file failed, 2 batch
    QTest::addColumn<QList<int>>("numbers");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");
    QTest::newRow("file organized") << 0 << QList<int>{} << QStringLiteral("File Organized")
                                    << QStringLiteral("report.pdf -> Documents/PDF");
    QTest::newRow("file failed") << 1 << QList<int>{} << QStringLiteral("Error")
                                 << QStringLiteral("Failed to organize: report.pdf");
    // The numbers are passed in this order to `show_batch_complete`: the first is the total, the
    // second the organized files, and the third does not appear in the text. 7 of 10 gives 70.0%.
    QTest::newRow("batch 10/7/3") << 2 << QList<int>{10, 7, 3} << QStringLiteral("Batch Complete")
                                  << QStringLiteral("Organized 7/10 files (70.0% success)");
    // An empty batch must report 0.0% and not divide by its zero total.
    QTest::newRow("batch 0/0/0") << 2 << QList<int>{0, 0, 0} << QStringLiteral("Batch Complete")
                                 << QStringLiteral("Organized 0/0 files (0.0% success)");
    // 2 / 3 is 66.666...%, which pins the rounding to one decimal: 66.7.
    QTest::newRow("batch 3/2/1") << 2 << QList<int>{3, 2, 1} << QStringLiteral("Batch Complete")
                                 << QStringLiteral("Organized 2/3 files (66.7% success)");
}

void TestSystemTray::notification_texts() {
    QFETCH(int, which);
    QFETCH(QList<int>, numbers);
    QFETCH(QString, title);
    QFETCH(QString, message);
    test::TestSandbox sandbox;
    ScriptedTray tray(true);
    FakeWindow w;
    SystemTrayManager manager(nullptr, &w.window, w.tabs, tray, sandbox.root());
    if (which == 0) {
        manager.show_file_processed(QStringLiteral("report.pdf"), true, QStringLiteral("Documents/PDF"));
    } else if (which == 1) {
        // The failure text names only the file, so the destination is left empty.
        manager.show_file_processed(QStringLiteral("report.pdf"), false, QString());
    } else {
        manager.show_batch_complete(numbers[0], numbers[1], numbers[2]);
    }
    QCOMPARE(tray.balloons.size(), 1);
    QCOMPARE(tray.balloons[0].title, title);
    QCOMPARE(tray.balloons[0].message, message);
    QCOMPARE(tray.balloons[0].msecs, 5000);
    QVERIFY(tray.balloons[0].has_picture); // warnings too show the application's picture
}

void TestSystemTray::cleanup_twice() {
    test::TestSandbox sandbox;
    ScriptedTray tray(true);
    FakeWindow w;
    SystemTrayManager manager(nullptr, &w.window, w.tabs, tray, sandbox.root());
    // Capturing starts after construction, so the exact comparison below sees only what `cleanup`
    // logs.
    test::LogCapture log;
    manager.cleanup();
    QVERIFY(manager.tray_icon() == nullptr);
    QCOMPARE(log.messages(), QStringList{QStringLiteral("System tray cleaned up")});
    log.clear();
    // The second call must find nothing left to do and log nothing; the capture was cleared so
    // that the first call's message does not count.
    manager.cleanup();
    QVERIFY(log.messages().isEmpty());
    // After cleanup the manager behaves as if there were no tray: the notification is dropped,
    // although the scripted tray itself is still available.
    manager.show_notification(QStringLiteral("after"), QStringLiteral("cleanup"));
    QVERIFY(tray.balloons.isEmpty());
}

// Supplies `main` with the application object that widgets need before they can be created. The
// moc include after it is required because a class with Q_OBJECT is defined in this source file
// and not in a header.
QTEST_MAIN(TestSystemTray)
#include "tst_system_tray.moc"
