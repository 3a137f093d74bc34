// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/ui/window/main_window.h"
#include "app/ui/workers/update_check_thread.h"
#include "tests/support/release_server.h"
#include "tests/support/window_fixture.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QtTest>

using namespace ordivane;
using ordivane::test::DialogRequest;

namespace {

// Produces the JSON text of one release as the local server will send it. nlohmann::json turns the
// list of pairs into an object, and "assets" stays an empty array unless an installer address is
// given.
QByteArray release(const QString& tag, const QString& notes = QStringLiteral("Fixes"),
                   const QString& installer = QString()) {
    nlohmann::json doc = {{"tag_name", tag.toStdString()},
                          {"html_url", "https://example.org/releases/x"},
                          {"body", notes.toStdString()},
                          {"assets", nlohmann::json::array()}};
    if (!installer.isEmpty()) {
        doc["assets"].push_back({{"name", "Ordivane-Setup.exe"}, {"browser_download_url", installer.toStdString()}});
    }
    return QByteArray::fromStdString(doc.dump());
}

// What the check thread hands over for a release newer than the running one.
UpdateInfo newer_release(const QString& latest, const QString& download_url, const QString& notes = QString()) {
    UpdateInfo info;
    info.current_version = QStringLiteral("1.0.2");
    info.latest_version = latest;
    info.download_url = download_url;
    info.release_notes = notes;
    // Set by hand, with no version comparison, so a test can pass a version such as "1.1<i>" that
    // is there only to check escaping.
    info.is_newer = true;
    return info;
}

// A window whose update checks go to a local release server.
struct UpdateFixture {
    // Declared before f and so destroyed after it: the server still exists while the window and a
    // check that is still running are taken down.
    test::ReleaseServer server;
    QString cache;
    // Held by pointer because it can only be built once the environment, which needs the server's
    // address, is ready.
    std::unique_ptr<test::WindowFixture> f;

    // Points the window's update checks at the local server. The deadline limits a whole check;
    // tests that do not depend on it keep the default.
    explicit UpdateFixture(std::chrono::milliseconds check_deadline = UpdateChecker::DEFAULT_CHECK_DEADLINE) {
        const QUrl url = server.url(QStringLiteral("/latest"));
        ui::WindowEnvironment environment;
        // The cache lives in the working directory, which the sandbox sets up.
        environment.make_update_checker = [url, check_deadline] {
            // The lambda runs only when a check starts, so it owns copies of the address and
            // deadline, and QDir::current() is read after the sandbox has set the working
            // directory.
            return std::make_unique<UpdateChecker>(url, QDir::current().filePath(QStringLiteral("update_cache.json")),
                                                   SystemClock::instance(), check_deadline);
        };
        f = std::make_unique<test::WindowFixture>(std::move(environment));
        // Must follow the construction of the fixture. Taken earlier, the path would name the
        // previous working directory and not the file the checker writes.
        cache = QDir::current().filePath(QStringLiteral("update_cache.json"));
    }
    // A check counts as running for as long as its thread object is a child of the window, so
    // waiting for false waits for the object to be gone and not just for the result to arrive.
    bool check_running() const { return !f->window->findChildren<ui::UpdateCheckThread*>().isEmpty(); }
    // Message boxes only. The busy box shown during a manual check appears in dialogs.requests()
    // but is not counted here.
    QList<DialogRequest> boxes() const { return f->dialogs.messages(); }
};

} // namespace

// Most tests follow one path: a route is set on the local server, the window starts a check, a
// thread asks the server, and the result returns to the window as a recorded dialog. Because the
// answer needs this thread's event loop, results are awaited with the QTRY macros. The tests of
// release notes and download addresses skip server and thread and call on_update_found() directly.
class TestWindowUpdates final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void manual_check_outcomes_data();
    void manual_check_outcomes();
    void manual_check_while_one_runs();
    void background_check_is_throttled_and_silent();
    void release_notes_rendered_data();
    void release_notes_rendered();
    void download_address_data();
    void download_address();
    void about_box();
    void window_destroyed_during_a_check();
    void trickling_background_check_ends();
    void checking_box_can_be_closed();
};

void TestWindowUpdates::manual_check_outcomes_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text_start");
    QTest::addColumn<bool>("cache_written");
    // The leading "v" of the tag must not disturb the comparison: "v1.2.0" counts as newer than
    // the running 1.0.2.
    QTest::newRow("newer") << 200 << release(QStringLiteral("v1.2.0")) << "Update Available"
                           << "<h3>A new version is available!</h3>" << true;
    QTest::newRow("same") << 200 << release(QStringLiteral("1.0.2")) << "No Updates Available"
                          << "You are running the latest version!\n\nCurrent Version: 1.0.2" << true;
    // text_start ends at the blank line. The reason that follows varies, so the test only requires
    // that there is one.
    QTest::newRow("server error") << 500 << QByteArray("{}") << "Update Check Failed"
                                  << "Could not check for updates:\n\n"
                                  << false;
}

void TestWindowUpdates::manual_check_outcomes() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, title);
    QFETCH(QString, text_start);
    QFETCH(bool, cache_written);
    UpdateFixture u;
    u.server.route("/latest", test::Route{test::Route::Mode::answer, status, "X", body, {}});
    // A manual check ignores the daily throttle.
    UpdateChecker(u.server.url(QStringLiteral("/latest")), u.cache).save_update_cache(false);
    // The failing row needs to start without a cache, so that its absence afterwards shows that a
    // failed check wrote none.
    QFile::remove(u.cache);
    // The other rows start with a cache written just now. That would hold back a background check,
    // so the single request counted below shows that the manual one went ahead regardless.
    if (cache_written) {
        UpdateChecker(u.server.url(QStringLiteral("/latest")), u.cache).save_update_cache(false);
    }

    // The answer has to be in place before the check starts, because the result box takes it as
    // soon as it opens.
    u.f->dialogs.answer_custom(QStringLiteral("Later"));
    u.f->window->check_for_updates_manual();
    // Read before any event loop has run: the busy box is opened inside the call itself, ahead of
    // the server's answer.
    const DialogRequest busy = u.f->dialogs.requests().first();
    QCOMPARE(busy.kind, DialogRequest::Kind::busy);
    QCOMPARE(busy.title, QStringLiteral("Checking for Updates"));
    QCOMPARE(busy.text, QStringLiteral("Checking for updates...\n\nPlease wait."));

    QTRY_COMPARE_WITH_TIMEOUT(u.boxes().size(), 1, 15000);
    // By the time the result is shown, the busy box must have been closed.
    QCOMPARE(u.f->dialogs.open_busy_boxes(), 0);
    QCOMPARE(u.server.requests().size(), 1);
    QCOMPARE(u.boxes()[0].title, title);
    QVERIFY2(u.boxes()[0].text.startsWith(text_start), qPrintable(u.boxes()[0].text));
    if (title == QLatin1String("Update Check Failed")) {
        QCOMPARE(u.boxes()[0].icon, QMessageBox::Warning);
        // Longer than the fixed beginning, so a reason was appended.
        QVERIFY(u.boxes()[0].text.size() > text_start.size());
        QVERIFY(!QFileInfo::exists(u.cache));
    } else {
        QVERIFY(QFileInfo::exists(u.cache));
    }
    // Lets the check thread go away before the fixture is destroyed, so that this test does not
    // end in the interrupted case tested separately below.
    QTRY_VERIFY(!u.check_running());
}

void TestWindowUpdates::manual_check_while_one_runs() {
    UpdateFixture u;
    u.server.route("/latest", test::json_route(release(QStringLiteral("1.0.2"))));
    u.f->window->check_for_updates_manual();
    // The server answers only once this thread's event loop runs again, so the first check
    // is certainly still running.
    u.f->window->check_for_updates_manual();
    // The one box is the refusal of the second call. The first call's busy box is not part of
    // boxes().
    QCOMPARE(u.boxes().size(), 1);
    QCOMPARE(u.boxes()[0].title, QStringLiteral("Please Wait"));
    QCOMPARE(u.boxes()[0].text, QStringLiteral("Update check already in progress..."));
    u.f->window->check_for_updates_background(); // does nothing while one runs
    QTRY_COMPARE_WITH_TIMEOUT(u.boxes().size(), 2, 15000);
    QCOMPARE(u.boxes()[1].title, QStringLiteral("No Updates Available"));
    // Three calls, one request: neither the second manual call nor the background call reached the
    // server.
    QCOMPARE(u.server.requests().size(), 1);
    QTRY_VERIFY(!u.check_running());
}

void TestWindowUpdates::background_check_is_throttled_and_silent() {
    UpdateFixture u;
    u.server.route("/latest", test::json_route(release(QStringLiteral("1.0.2"))));

    // Less than a day since the last answered check: no request at all.
    UpdateChecker(u.server.url(QStringLiteral("/latest")), u.cache).save_update_cache(false);
    u.f->window->check_for_updates_background();
    // Gives any thread the call started time to end, so that the empty request list is final and
    // not merely early.
    QTRY_VERIFY(!u.check_running());
    QVERIFY(u.server.requests().isEmpty());

    // Due again: it asks, and says nothing about an up-to-date version.
    QVERIFY(QFile::remove(u.cache));
    u.f->window->check_for_updates_background();
    QTRY_VERIFY_WITH_TIMEOUT(!u.check_running(), 15000);
    QCOMPARE(u.server.requests().size(), 1);
    QVERIFY(u.f->dialogs.requests().isEmpty());

    // A newer release speaks up.
    QVERIFY(QFile::remove(u.cache));
    u.server.route("/latest", test::json_route(release(QStringLiteral("2.0"))));
    u.f->dialogs.answer_custom(QStringLiteral("Later"));
    u.f->window->check_for_updates_background();
    QTRY_COMPARE_WITH_TIMEOUT(u.boxes().size(), 1, 15000);
    QCOMPARE(u.boxes()[0].title, QStringLiteral("Update Available"));
    QVERIFY(u.f->dialogs.opened_urls().isEmpty()); // "Later" opens nothing
}

void TestWindowUpdates::release_notes_rendered_data() {
    QTest::addColumn<QString>("notes");
    QTest::addColumn<QStringList>("shown");     // fragments of the box's text
    QTest::addColumn<QStringList>("not_shown"); // fragments it must not hold
    // Exactly at the limit. The first two rows test both sides of it: 300 characters stay whole
    // and get no dots, while 301 are cut to 300 and followed by "...".
    const QString n300(300, QLatin1Char('a'));
    QTest::newRow("300 characters whole") << n300 << QStringList{n300} << QStringList{n300 + QStringLiteral("...")};
    // The only "b" is character 301, so finding "ab" would mean that the cut came one character
    // too late.
    QTest::newRow("301 characters cut") << (n300 + QStringLiteral("b")) << QStringList{n300 + QStringLiteral("...")}
                                        << QStringList{QStringLiteral("ab")};
    // The Markdown markers must disappear and their effect must show as HTML in the text of the
    // box.
    QTest::newRow("Markdown rendered") << QStringLiteral("## Fixes\n\n- **faster** undo\n- `--workdir` kept\n")
                                       << QStringList{QStringLiteral("Fixes</span></h2>"), QStringLiteral("<li"),
                                                      QStringLiteral("faster</span>"), QStringLiteral("--workdir")}
                                       << QStringList{QStringLiteral("**"), QStringLiteral("## "), QStringLiteral("`")};
    QTest::newRow("HTML in the notes stays text")
        << QStringLiteral("<b>bold</b> & <script>x</script>")
        << QStringList{QStringLiteral("&lt;b&gt;bold&lt;/b&gt;"), QStringLiteral("&lt;script&gt;")}
        << QStringList{QStringLiteral("<b>bold"), QStringLiteral("<script>")};
    const QString emoji = QStringLiteral("😀");
    // The emoji takes two QChar units. 301 of them are 602 units, and the cut must keep 300 emoji,
    // which is 600 units. Counting units instead would keep 150 emoji.
    QTest::newRow("cut counts characters, not halves of pairs")
        << QString(emoji).repeated(301) << QStringList{QString(emoji).repeated(300) + QStringLiteral("...")}
        << QStringList{QString(emoji).repeated(301)};
}

void TestWindowUpdates::release_notes_rendered() {
    QFETCH(QString, notes);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, not_shown);
    test::WindowFixture f;
    f.dialogs.answer_custom(QStringLiteral("Later"));
    // The version carries a tag of its own, so the check further down can show that it is escaped
    // and not rendered.
    f.window->on_update_found(newer_release(QStringLiteral("1.1<i>"), QStringLiteral("https://example.org/d"), notes));
    const DialogRequest box = f.dialogs.last();
    QCOMPARE(box.title, QStringLiteral("Update Available"));
    QCOMPARE(box.icon, QMessageBox::Information);
    QCOMPARE(box.custom_buttons, (QStringList{QStringLiteral("Download Update"), QStringLiteral("Later")}));
    // Keeps only what follows the heading, because the box has markup of its own, such as the <b>
    // labels of the version table, that could satisfy or break a fragment check. If the heading
    // were missing the part would be empty, and the fragments expected in it would not be found.
    const QString notes_part = box.text.section(QStringLiteral("<h4>What's New:</h4>"), 1);
    for (const QString& fragment : shown) {
        QVERIFY2(notes_part.contains(fragment), qPrintable(fragment + QStringLiteral("  in  ") + notes_part));
    }
    for (const QString& fragment : not_shown) {
        QVERIFY2(!notes_part.contains(fragment), qPrintable(fragment + QStringLiteral("  in  ") + notes_part));
    }
    QVERIFY(box.text.contains(QStringLiteral("<b>Latest Version:</b></td><td>1.1&lt;i&gt;</td>")));
    QVERIFY(box.text.endsWith(QStringLiteral("<p>Would you like to download the update?</p>")));
}

void TestWindowUpdates::download_address_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("opened");
    // Only http and https addresses may reach the browser. The last row has an acceptable address
    // too, but is not opened because no browser can be started.
    QTest::newRow("https installer") << "https://example.org/Ordivane-Setup.exe" << true;
    QTest::newRow("http page") << "http://example.org/releases/1.1" << true;
    QTest::newRow("file address") << "file:///etc/passwd" << false;
    QTest::newRow("script address") << "javascript:alert(1)" << false;
    QTest::newRow("no address") << "" << false;
    QTest::newRow("no browser to start") << "https://example.org/ordivane_1.1_amd64.deb" << false;
}

void TestWindowUpdates::download_address() {
    QFETCH(QString, address);
    QFETCH(bool, opened);
    test::WindowFixture f;
    // The row's name selects the browser state, so renaming that row in the data function means
    // changing this text as well.
    const bool no_browser = QString::fromLatin1(QTest::currentDataTag()) == u"no browser to start";
    f.dialogs.set_browser_available(!no_browser);
    f.dialogs.answer_custom(QStringLiteral("Download Update"));
    f.window->on_update_found(newer_release(QStringLiteral("1.1"), address));
    const QList<DialogRequest> boxes = f.dialogs.messages();
    // on_update_found() has finished both steps when it returns: the question, answered with
    // "Download Update", and the box that reports the outcome.
    QCOMPARE(boxes.size(), 2);
    if (opened) {
        QCOMPARE(f.dialogs.opened_urls(), QList<QUrl>{QUrl(address)});
        QCOMPARE(boxes[1].title, QStringLiteral("Download Started"));
        QCOMPARE(boxes[1].text,
                 QStringLiteral("The download page has been opened in your browser.\n\nAfter downloading:\n"
                                "1. Close this application\n2. Run the installer\n"
                                "3. Your settings will be preserved"));
    } else if (no_browser) {
        // Asked, but the browser could not be started: said so, not "Download Started".
        QCOMPARE(f.dialogs.opened_urls(), QList<QUrl>{QUrl(address)});
        QCOMPARE(boxes[1].icon, QMessageBox::Warning);
        QCOMPARE(boxes[1].title, QStringLiteral("Download Not Opened"));
        QCOMPARE(boxes[1].text, QStringLiteral("The web browser could not be started to open the download:\n%1\n\n"
                                               "Open this address in a browser yourself.")
                                    .arg(address));
    } else {
        // A refused address is not even handed to the browser, unlike the case above, where the
        // attempt is recorded although it fails.
        QVERIFY(f.dialogs.opened_urls().isEmpty());
        QCOMPARE(boxes[1].icon, QMessageBox::Warning);
        QVERIFY(boxes[1].text.contains(address));
    }
}

void TestWindowUpdates::about_box() {
    UpdateFixture u;
    // Set up front, although the check that uses it is started only near the end of the test, from
    // the About box.
    u.server.route("/latest", test::json_route(release(QStringLiteral("1.0.2"))));
    u.f->window->show_about();
    DialogRequest about = u.f->dialogs.last();
    QCOMPARE(about.title, QStringLiteral("About Ordivane"));
    QVERIFY(about.text.startsWith(QStringLiteral("<h2>Ordivane</h2><p><b>Version:</b> 1.0.2</p><p><b>Author:</b> ")));
    for (const char* feature : {"Automatic file organization", "Visual analytics dashboard",
                                "Batch and continuous monitoring", "History with undo capability",
                                "Custom organization rules", "Desktop notifications", "System tray integration"}) {
        QVERIFY(about.text.contains(QStringLiteral("<li>%1</li>").arg(QString::fromLatin1(feature))));
    }
    QVERIFY(about.text.contains(QStringLiteral("<h3>Features:</h3>")));
    QVERIFY(about.text.contains(QStringLiteral("<small>Built with Qt ")));
    QCOMPARE(about.custom_buttons, (QStringList{QStringLiteral("Check for Updates"), QStringLiteral("Close")}));
    QVERIFY(u.f->dialogs.requests().size() == 1); // "Close": nothing follows

    // An icon file in the working directory is not what the box shows...
    QImage wide(128, 32, QImage::Format_ARGB32);
    wide.fill(Qt::blue);
    u.f->sandbox.make_dir(QStringLiteral("work/app/resources"));
    // The relative path ends up in the directory made on the line before, since the sandbox's
    // "work" directory is the current one.
    QVERIFY(wide.save(QStringLiteral("app/resources/icon.png")));
    // The window icon belongs to the whole application, so it is kept here and put back once the
    // last About box has been shown.
    const QIcon before = QApplication::windowIcon();
    QApplication::setWindowIcon(QIcon());
    u.f->dialogs.clear();
    u.f->window->show_about();
    QVERIFY(!u.f->dialogs.last().has_icon_pixmap);
    // ... the application's installed icon is (the theme's, else the one found at start-up).
    QImage square(256, 256, QImage::Format_ARGB32);
    square.fill(Qt::darkGreen);
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(square)));
    u.f->dialogs.clear();
    u.f->dialogs.answer_custom(QStringLiteral("Check for Updates"));
    u.f->window->show_about();
    QApplication::setWindowIcon(before);
    about = u.f->dialogs.last();
    QVERIFY(about.has_icon_pixmap);
    // The 256 x 256 icon set above is handed to the box at 64 x 64.
    QCOMPARE(about.icon_pixmap_size, QSize(64, 64));
    // The check starts only after the About box has closed.
    QCOMPARE(u.f->dialogs.requests().size(), 1);
    QTRY_VERIFY(u.f->dialogs.requests().size() >= 2);
    QCOMPARE(u.f->dialogs.requests()[1].kind, DialogRequest::Kind::busy);
    // The About box counts as a message box too, so the check's result is the second one.
    QTRY_COMPARE_WITH_TIMEOUT(u.boxes().size(), 2, 15000);
    QCOMPARE(u.boxes()[1].title, QStringLiteral("No Updates Available"));
    QTRY_VERIFY(!u.check_running());
}

void TestWindowUpdates::window_destroyed_during_a_check() {
    UpdateFixture u;
    u.server.route("/latest", test::Route{test::Route::Mode::never_answer});
    u.f->window->check_for_updates_manual();
    // Waits until the request has reached the server, so that the window is destroyed in the
    // middle of a check and not before it began.
    QTRY_COMPARE(u.server.requests().size(), 1);
    // Without the close flow: the check thread must be ended and waited for, never destroyed
    // while it runs (that would abort the process).
    u.f->window.reset();
    // Only the window is gone. The fixture and its log remain, and the message proves that the
    // request was broken off rather than waited out.
    QVERIFY(u.f->log.contains(QStringLiteral("The check was interrupted before 127.0.0.1 answered")));
    // An interrupted check must not count as an answered one, or the next background check would
    // be held back for a day.
    QVERIFY(!QFileInfo::exists(u.cache));
}

// A release answer that trickles in one byte a second: never silent for the inactivity rule.
test::Route trickling_release() {
    // Newer than 1.0.2, so an answer that did get through would open a box and be noticed. The
    // body is 91 bytes, so at one byte a second it needs about a minute and a half, longer than
    // the waits of the two tests that use it.
    test::Route route = test::json_route(release(QStringLiteral("1.0.3")));
    route.mode = test::Route::Mode::trickle;
    route.trickle_interval_ms = 1000;
    return route;
}

// The whole-check deadline ends a background check that trickles, silently, and the manual
// check after it runs instead of answering "already in progress".
void TestWindowUpdates::trickling_background_check_ends() {
    // Three seconds end the check long before the trickling body is complete, so the thread can go
    // away within the wait below only because of the deadline.
    UpdateFixture u(std::chrono::seconds(3));
    u.server.route("/latest", trickling_release());
    u.f->window->check_for_updates_background();
    // The thread object exists as soon as the call returns, so the later wait for its
    // disappearance cannot pass too early.
    QVERIFY(u.check_running());
    QTRY_COMPARE(u.server.requests().size(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(!u.check_running(), 60000);
    QVERIFY(u.boxes().isEmpty());
    // The time-out goes to the log alone; a background check shows no box for it.
    QVERIFY(u.f->log.messages_at(QStringLiteral("ERROR")).contains(QStringLiteral("Update check timed out")));
    QVERIFY(!QFileInfo::exists(u.cache));

    u.server.route("/latest", test::json_route(release(QStringLiteral("1.0.2"))));
    u.f->window->check_for_updates_manual();
    QTRY_COMPARE_WITH_TIMEOUT(u.boxes().size(), 1, 15000);
    QCOMPARE(u.boxes()[0].title, QStringLiteral("No Updates Available"));
    QTRY_VERIFY(!u.check_running());
}

// The user closes the checking box while the answer trickles in: the check is given up at once
// (long before its deadline), nothing more is shown, and the next check runs.
void TestWindowUpdates::checking_box_can_be_closed() {
    // Uses the default deadline, because here closing the box is what has to end the check.
    UpdateFixture u;
    u.server.route("/latest", trickling_release());
    u.f->window->check_for_updates_manual();
    QCOMPARE(u.f->dialogs.open_busy_boxes(), 1);
    // The request must be under way before the box is closed, otherwise giving up an answer that
    // is still arriving would go untested.
    QTRY_COMPARE(u.server.requests().size(), 1);
    u.f->dialogs.dismiss_busy_boxes();
    QCOMPARE(u.f->dialogs.open_busy_boxes(), 0);
    // Twenty seconds are far less than the trickling answer needs, so waiting for its end would
    // fail here.
    QTRY_VERIFY_WITH_TIMEOUT(!u.check_running(), 20000);
    QTest::qWait(100); // a result box would follow 50 ms after a result
    QVERIFY(u.boxes().isEmpty());
    // Logged as information: giving up at the user's wish is not an error.
    QVERIFY(u.f->log.messages_at(QStringLiteral("INFO")).contains(QStringLiteral("Update check cancelled")));
    QVERIFY(!QFileInfo::exists(u.cache));

    // A given-up check must leave nothing behind that blocks the next one, so the route is
    // replaced with a prompt answer and a full check has to succeed.
    u.server.route("/latest", test::json_route(release(QStringLiteral("1.0.2"))));
    u.f->window->check_for_updates_manual();
    QTRY_COMPARE_WITH_TIMEOUT(u.boxes().size(), 1, 15000);
    QCOMPARE(u.boxes()[0].title, QStringLiteral("No Updates Available"));
    QTRY_VERIFY(!u.check_running());
}

QTEST_MAIN(TestWindowUpdates)
#include "tst_window_updates.moc"
