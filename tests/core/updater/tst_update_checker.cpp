// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/core/common/timestamps.h"
#include "app/core/updater/updater.h"
#include "tests/support/log_capture.h"
#include "tests/support/read_all.h"
#include "tests/support/release_server.h"
#include "tests/support/test_sandbox.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <ctime>
#include <map>

using namespace ordivane;
using namespace std::chrono_literals;

namespace {

using test::json_route;
using test::ReleaseServer;
using test::Route;

// The tag goes into both places marked %1, so "v1.0.3" also ends the html_url. The extra text
// lands right after the body field, so it has to begin with a comma and hold whole JSON members,
// as the padding of the oversized answer does. Neither argument is escaped.
QByteArray release_json(const QString& tag, const QString& extra = {}) {
    return QStringLiteral(R"({"tag_name": "%1", "html_url": "https://example.org/releases/%1",)"
                          R"( "published_at": "2025-02-01T10:00:00Z", "body": "Fixes"%2})")
        .arg(tag, extra)
        .toUtf8();
}

// The fields are read in the zone the process has at the moment of the call. A test that changes
// TZ must therefore do so before calling this, or the instant belongs to the old zone.
std::chrono::system_clock::time_point local_time(int y, int mo, int d, int h, int mi, int s = 0) {
    const QDateTime at(QDate(y, mo, d), QTime(h, mi, s), Qt::LocalTime);
    return std::chrono::system_clock::time_point(std::chrono::milliseconds(at.toMSecsSinceEpoch()));
}

using ordivane::test::read_all;

// The first line of each ERROR message (a traced message continues on further lines).
QStringList error_heads(const test::LogCapture& log) {
    // A message without a line break has a single section, so it comes back whole.
    QStringList heads;
    for (const QString& message : log.messages_at(QStringLiteral("ERROR"))) {
        heads << message.section(QLatin1Char('\n'), 0, 0);
    }
    return heads;
}

// Short for the servers that never answer; generous for answers, so a loaded machine never
// turns an answer into a time-out.
const double fast_timeout = 0.3;
const double answer_timeout = 10.0;

} // namespace

// The data tables below have columns of these two enums, and QtTest stores and fetches column
// values through the meta-type system. The macro has to stand at global scope, outside the unnamed
// namespace.
Q_DECLARE_METATYPE(UpdateOutcome)
Q_DECLARE_METATYPE(InstallerKind)

class TestUpdateChecker final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QtTest runs the private slots in the order declared here. A slot ending in _data is not a
    // test itself: it fills the table for the slot of the same name, which then runs once for each
    // row. A renamed test needs its _data slot renamed with it, or QFETCH finds no columns.
    void answered_check_writes_the_cache_data();
    void answered_check_writes_the_cache();
    void release_fields_and_installer_data();
    void release_fields_and_installer();
    void installer_asset_choice_data();
    void installer_asset_choice();
    void failures_write_no_cache_data();
    void failures_write_no_cache();
    void certificates_are_verified();
    void redirect_is_followed();
    void trickled_answer_ends_at_the_deadline();
    void unwritable_cache_does_not_change_the_answer();
    void throttle_data();
    void throttle();
    void compare_versions_data();
    void compare_versions();
    void cache_read_back_and_cleared();
    void throttle_in_a_zone_off_utc();
    void download_update_data();
    void download_update();
};

// Each row is one release tag measured against the running version 1.0.2. The column latest holds
// the tag as the checker reports it, with leading v's gone; info_line is the line logged after the
// opening "Checking for updates...".
void TestUpdateChecker::answered_check_writes_the_cache_data() {
    QTest::addColumn<QString>("tag");
    QTest::addColumn<UpdateOutcome>("outcome");
    QTest::addColumn<QString>("latest");
    QTest::addColumn<QString>("info_line");
    QTest::addColumn<QStringList>("errors");
    QTest::newRow("newer with v") << "v1.0.3" << UpdateOutcome::newer << "1.0.3"
                                  << "Update available: v1.0.3 (current: v1.0.2)" << QStringList();
    // If just one v were removed, "v1.0.3" would be left and would show up both in the cache and
    // as "vv1.0.3" in the log line.
    QTest::newRow("every leading v removed") << "vv1.0.3" << UpdateOutcome::newer << "1.0.3"
                                             << "Update available: v1.0.3 (current: v1.0.2)" << QStringList();
    QTest::newRow("same") << "1.0.2" << UpdateOutcome::not_newer << "1.0.2"
                          << "Application is up to date (v1.0.2)" << QStringList();
    // An older release and an equal one share the outcome not_newer; the log line is what tells
    // them apart.
    QTest::newRow("older") << "1.0.1" << UpdateOutcome::not_newer << "1.0.1"
                           << "Current version v1.0.2 is newer than latest release v1.0.1" << QStringList();
    // The tag splits into 1, 0 and "3-beta". The last part is no number, so the comparison logs an
    // error and answers 0. The checker then takes the versions as equal and reports the program as
    // up to date, yet the latest version keeps its suffix, and the check still counts as answered
    // and writes the cache.
    QTest::newRow("suffix compares as equal")
        << "v1.0.3-beta" << UpdateOutcome::not_newer << "1.0.3-beta"
        << "Application is up to date (v1.0.2)"
        << QStringList{"Error comparing versions '1.0.3-beta' and '1.0.2': invalid version part '3-beta'"};
}

// One answered check is looked at from all sides: the returned result, the checker's getters, the
// log, the cache file and the request the server received.
void TestUpdateChecker::answered_check_writes_the_cache() {
    QFETCH(QString, tag);
    QFETCH(UpdateOutcome, outcome);
    QFETCH(QString, latest);
    QFETCH(QString, info_line);
    QFETCH(QStringList, errors);
    test::TestSandbox sandbox;
    ReleaseServer server;
    server.route("/repos/o/n/releases/latest", json_route(release_json(tag)));
    // The extra 250000 microseconds give the time a fraction of a quarter second, so the cache
    // comparison below also covers a clock that does not stand on a whole second.
    const FixedClock clock(local_time(2026, 3, 10, 15, 30, 5) + 250000us);
    const QString cache = sandbox.path(QStringLiteral("update_cache.json"));
    test::LogCapture log;

    UpdateChecker checker(server.url(QStringLiteral("/repos/o/n/releases/latest")), cache, clock);
    const UpdateCheckResult result = checker.check_for_updates(answer_timeout);

    QCOMPARE(result.outcome, outcome);
    QVERIFY(result.error.isEmpty());
    QCOMPARE(checker.latest_version().value_or(QString()), latest);
    QCOMPARE(checker.get_update_info().is_newer, outcome == UpdateOutcome::newer);
    // The complete list of INFO messages is compared, so an additional INFO line in the checker
    // fails this test.
    QCOMPARE(log.messages_at(QStringLiteral("INFO")), (QStringList{"Checking for updates...", info_line}));
    QCOMPARE(error_heads(log), errors);
    QVERIFY(log.messages_at(QStringLiteral("DEBUG")).contains(QStringLiteral("Update cache saved")));

    // The file is compared byte for byte: key order, two-space indent and no line break at the end
    // all count. The time comes from iso_timestamp on the same clock, so this shows that both
    // agree; the literal form of the time is pinned in cache_read_back_and_cleared.
    const QByteArray expected =
        QStringLiteral("{\n  \"last_check\": \"%1\",\n  \"update_available\": %2,\n"
                       "  \"latest_version\": \"%3\",\n  \"current_version\": \"1.0.2\"\n}")
            .arg(iso_timestamp(clock.now()),
                 outcome == UpdateOutcome::newer ? QStringLiteral("true") : QStringLiteral("false"), latest)
            .toUtf8();
    QCOMPARE(read_all(cache), expected);

    // An answered check costs exactly one request.
    QCOMPARE(server.requests().size(), 1);
    const QByteArray request = server.requests().first();
    QVERIFY(request.startsWith("GET /repos/o/n/releases/latest HTTP/1.1\r\n"));
    // The line breaks on both sides make sure a complete header line is matched and not a piece of
    // a longer one. The order of the headers stays open.
    QVERIFY2(request.contains("\r\nAccept: application/vnd.github.v3+json\r\n"), request.constData());
    QVERIFY2(request.contains("\r\nUser-Agent: Ordivane/1.0.2\r\n"), request.constData());
}

// Each row is a release body with the fields UpdateInfo must show for it. The body is given in
// full instead of through release_json, because the rows differ in which fields are absent, null
// or empty.
void TestUpdateChecker::release_fields_and_installer_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("download_url");
    QTest::addColumn<QString>("notes");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("release_url");
    QTest::addColumn<QString>("debug_line");
    QTest::addColumn<InstallerKind>("kind");
    const QString page = QStringLiteral("https://example.org/r");
    // The raw string is closed and reopened around debian_architecture(), so the third package is
    // named for the machine running the test. The expected log line of the first row is built with
    // the same call and follows it.
    const QByteArray both = R"({"tag_name": "v1.0.3", "html_url": "https://example.org/r", "body": "Notes",
             "assets": [
             {"name": "ordivane-1.0.3-setup.exe", "browser_download_url": "https://example.org/s.exe"},
             {"name": "ordivane_1.0.3_arm64.deb", "browser_download_url": "https://example.org/arm.deb"},
             {"name": "ordivane_1.0.3_)" +
                            debian_architecture().toUtf8() + R"(.deb",
              "browser_download_url": "https://example.org/here.deb"}]})";
    // This row and the next share one body and differ only in the installer kind, so the kind
    // alone decides between the .deb and the .exe.
    QTest::newRow("Linux offers the package for this machine")
        << both << "https://example.org/here.deb"
        << "Notes"
        << "" << page << QStringLiteral("Found installer: ordivane_1.0.3_%1.deb").arg(debian_architecture())
        << InstallerKind::debian_package;
    QTest::newRow("Windows offers the setup program from the same release")
        << both << "https://example.org/s.exe"
        << "Notes"
        << "" << page << "Found installer: ordivane-1.0.3-setup.exe" << InstallerKind::windows_setup;
    // The assets are tried in their order: app.exe has no "setup" in its name, setup.zip is not an
    // .exe, and App-Setup-1.0.3.EXE fits because case is ignored. other-setup.exe would fit too,
    // but comes later.
    QTest::newRow("installer is the first setup .exe")
        << QByteArray(R"({"tag_name": "v1.0.3", "html_url": "https://example.org/r", "body": "Notes",
             "published_at": "2025-02-01T10:00:00Z", "assets": [
             {"name": "app.exe", "browser_download_url": "https://example.org/app.exe"},
             {"name": "setup.zip", "browser_download_url": "https://example.org/setup.zip"},
             {"name": "App-Setup-1.0.3.EXE", "browser_download_url": "https://example.org/App-Setup-1.0.3.EXE"},
             {"name": "other-setup.exe", "browser_download_url": "https://example.org/other-setup.exe"}]})")
        << "https://example.org/App-Setup-1.0.3.EXE"
        << "Notes"
        << "2025-02-01T10:00:00Z" << page << "Found installer: App-Setup-1.0.3.EXE" << InstallerKind::windows_setup;
    // A null body gives the same replacement text as an absent one. The asset lacks
    // browser_download_url, which is no error here because the address is needed only for the
    // chosen installer; the row "installer address missing" further down shows the opposite case.
    QTest::newRow("no installer: release page; unused asset needs no address")
        << QByteArray(R"({"tag_name": "1.0.3", "html_url": "https://example.org/r", "body": null,
             "assets": [{"name": "notes.txt"}]})")
        << page << "No release notes available"
        << "" << page << "No installer asset found, using release page URL" << InstallerKind::debian_package;
    // Only tag_name is required. Without html_url there is no page to fall back on, so both
    // addresses stay empty while the release still counts as newer.
    QTest::newRow("fields absent") << QByteArray(R"({"tag_name": "1.0.3"})") << ""
                                   << "No release notes available"
                                   << ""
                                   << ""
                                   << "No installer asset found, using release page URL"
                                   << InstallerKind::windows_setup;
    QTest::newRow("empty body stays empty; non-ASCII kept")
        << QByteArray(R"({"tag_name": "1.0.3", "body": "", "html_url": "https://example.org/r/\u00e9"})")
        << "https://example.org/r/\u00e9"
        << ""
        << ""
        << "https://example.org/r/\u00e9"
        << "No installer asset found, using release page URL" << InstallerKind::debian_package;
}

// The rows all use version 1.0.3 against 1.0.2, so the outcome is fixed to newer and only the
// fields vary.
void TestUpdateChecker::release_fields_and_installer() {
    QFETCH(QByteArray, body);
    QFETCH(QString, download_url);
    QFETCH(QString, notes);
    QFETCH(QString, date);
    QFETCH(QString, release_url);
    QFETCH(QString, debug_line);
    QFETCH(InstallerKind, kind);
    test::TestSandbox sandbox;
    ReleaseServer server;
    server.route("/latest", json_route(body));
    test::LogCapture log;
    UpdateChecker checker(server.url(QStringLiteral("/latest")), sandbox.path(QStringLiteral("c.json")));
    // The kind is set by the row, so the Windows and the Debian choice can both be tested on one
    // machine.
    checker.set_installer_kind(kind);
    QCOMPARE(checker.check_for_updates(answer_timeout).outcome, UpdateOutcome::newer);

    const UpdateInfo info = checker.get_update_info();
    QCOMPARE(info.current_version, QStringLiteral("1.0.2"));
    QCOMPARE(info.latest_version, QStringLiteral("1.0.3"));
    QCOMPARE(info.download_url, download_url);
    QCOMPARE(info.release_url, release_url);
    QCOMPARE(info.release_notes, notes);
    QCOMPARE(info.release_date, date);
    QVERIFY(info.is_newer);
    // The line only has to be among the DEBUG messages, since the check logs others at that level,
    // such as the one about the saved cache. On failure the whole log is printed.
    QVERIFY2(log.messages_at(QStringLiteral("DEBUG")).contains(debug_line), qPrintable(log.messages().join('\n')));
}

// Each row names a path on the test server, or one of the words "closed" and "unreachable" for an
// address outside it. In the expected texts {url} stands for the address checked, {base} for the
// server's address and {any} for whatever text the answer carries. The column traced says whether
// the ERROR message goes on after its first line.
void TestUpdateChecker::failures_write_no_cache_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<QString>("error_line"); // first line of the ERROR message
    QTest::addColumn<QString>("error_text"); // the answer's text; "*" = any non-empty text
    QTest::addColumn<bool>("traced");
    const QString connect = QStringLiteral("Could not connect to update server (check internet connection)");
    QTest::newRow("never answers") << "/silent"
                                   << "http"
                                   << "Update check timed out"
                                   << "*" << false;
    // The time-out has to cover the body as well: here the status line and headers have arrived,
    // so the request looks alive until the body fails to come.
    QTest::newRow("headers, then nothing") << "/stall"
                                           << "http"
                                           << "Update check timed out"
                                           << "*" << false;
    QTest::newRow("closed port") << "closed"
                                 << "http" << connect << "*" << false;
    // A broadcast address cannot take a connection: the socket fails as an unreachable network.
    QTest::newRow("network unreachable") << "unreachable"
                                         << "http" << connect << "*" << false;
    // The address says https but the server speaks plain HTTP, so the handshake cannot succeed.
    // That is reported like a connection failure, not like a bad answer.
    QTest::newRow("TLS to a plain server") << "/latest"
                                           << "https" << connect << "*" << false;
    // The test sets no route for /missing, so this row relies on the server answering 404 for a
    // path it does not know.
    QTest::newRow("no release published") << "/missing"
                                          << "http"
                                          << "Network error checking for updates: 404 Not Found for url: {url}"
                                          << "404 Not Found for url: {url}" << false;
    QTest::newRow("server error") << "/broken"
                                  << "http"
                                  << "Network error checking for updates: 500 Internal Server Error for url: {url}"
                                  << "500 Internal Server Error for url: {url}" << false;
    // The message names the address that gave the failure status, /missing, and not the
    // /moved-away the check began with.
    QTest::newRow("redirect to a failure status")
        << "/moved-away"
        << "http"
        << "Network error checking for updates: 404 Not Found for url: {base}/missing"
        << "*" << false;
    QTest::newRow("closed without an answer") << "/hang-up"
                                              << "http"
                                              << "Network error checking for updates: {any}"
                                              << "*" << false;
    // The route redirects to itself, so the check ends only because following redirects has a
    // limit.
    QTest::newRow("redirect loop") << "/loop"
                                   << "http"
                                   << "Network error checking for updates: {any}"
                                   << "*" << false;
    QTest::newRow("invalid JSON") << "/garbled"
                                  << "http"
                                  << "Network error checking for updates: {any}"
                                  << "*" << false;
    // The limit is 8 * 1024 * 1024 = 8388608 bytes. The padding alone is that long, so the JSON
    // around it takes the answer over the limit.
    QTest::newRow("answer too large to be a release")
        << "/oversized"
        << "http"
        << "Network error checking for updates: The answer from 127.0.0.1 is larger than 8388608 bytes"
        << "The answer from 127.0.0.1 is larger than 8388608 bytes" << false;
    // A missing key gives an "Unexpected response format" line naming the key, without a trace. A
    // value of the wrong type, in the last three rows of this table, gives "Failed to check for
    // updates" with a trace.
    QTest::newRow("tag missing") << "/no-tag"
                                 << "http"
                                 << "Unexpected response format from GitHub API: 'tag_name'"
                                 << "'tag_name'" << false;
    QTest::newRow("asset name missing") << "/nameless-asset"
                                        << "http"
                                        << "Unexpected response format from GitHub API: 'name'"
                                        << "'name'" << false;
    // The asset name fits the Windows setup kind, so the asset is chosen and its address is
    // needed. Compare the unused notes.txt asset, which may lack one.
    QTest::newRow("installer address missing") << "/installer-without-url"
                                               << "http"
                                               << "Unexpected response format from GitHub API: 'browser_download_url'"
                                               << "'browser_download_url'" << false;
    QTest::newRow("body is not an object") << "/array"
                                           << "http"
                                           << "Failed to check for updates: the response is not a JSON object"
                                           << "the response is not a JSON object" << true;
    QTest::newRow("tag of the wrong type") << "/numeric-tag"
                                           << "http"
                                           << "Failed to check for updates: field 'tag_name' is not a string"
                                           << "field 'tag_name' is not a string" << true;
    QTest::newRow("assets of the wrong type") << "/assets-object"
                                              << "http"
                                              << "Failed to check for updates: field 'assets' is not an array"
                                              << "field 'assets' is not an array" << true;
}

// Whatever goes wrong, the same must hold: the outcome is failed, the result carries an error
// text, exactly one ERROR is logged and no cache file appears. A cache written after a failure
// would hold back the next check for a day.
void TestUpdateChecker::failures_write_no_cache() {
    QFETCH(QString, path);
    QFETCH(QString, scheme);
    QFETCH(QString, error_line);
    QFETCH(QString, error_text);
    QFETCH(bool, traced);
    test::TestSandbox sandbox;
    ReleaseServer server;
    server.route("/silent", Route{Route::Mode::never_answer});
    server.route("/stall", Route{Route::Mode::headers_then_stall});
    server.route("/hang-up", Route{Route::Mode::close_without_answer});
    // The fields after the mode are status, reason phrase, body and extra header lines; each extra
    // header line brings its own line break.
    server.route("/broken", Route{Route::Mode::answer, 500, "Internal Server Error", "{}", {}});
    server.route("/moved-away", Route{Route::Mode::answer, 302, "Found", "", "Location: /missing\r\n"});
    server.route("/loop", Route{Route::Mode::answer, 302, "Found", "", "Location: /loop\r\n"});
    server.route("/latest", json_route(release_json(QStringLiteral("1.0.3"))));
    // The closing brace is left out, so the body breaks off in the middle of the object.
    server.route("/garbled", json_route("{\"tag_name\": \"1.0.3\""));
    // The body runs to more than 8 MB, so it is built only for the row that asks for it.
    if (path == QStringLiteral("/oversized")) { // a valid release, padded past what a release can be
        const QString padding = QStringLiteral(R"(, "padding": "%1")").arg(QString(8 * 1024 * 1024, u'x'));
        server.route("/oversized", json_route(release_json(QStringLiteral("1.0.3"), padding)));
    }
    server.route("/no-tag", json_route(R"({"name": "Release 1.0.3", "assets": []})"));
    server.route("/nameless-asset", json_route(R"({"tag_name": "1.0.3", "assets": [{"size": 5}]})"));
    server.route("/installer-without-url", json_route(R"({"tag_name": "1.0.3", "assets": [{"name": "Setup.exe"}]})"));
    server.route("/array", json_route(R"([{"tag_name": "1.0.3"}])"));
    server.route("/numeric-tag", json_route(R"({"tag_name": 103})"));
    server.route("/assets-object", json_route(R"({"tag_name": "1.0.3", "assets": {"name": "Setup.exe"}})"));

    QUrl url;
    // Listening on port 0 makes the system pick a free port. The address is taken while the
    // listener exists; the listener is destroyed at the end of this block, so nothing accepts on
    // that port when the check runs.
    if (path == QStringLiteral("closed")) {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        url = QUrl(QStringLiteral("http://127.0.0.1:%1/latest").arg(closed.serverPort()));
    } else if (path == QStringLiteral("unreachable")) {
        url = QUrl(QStringLiteral("http://255.255.255.255:9/latest"));
    } else {
        url = server.url(path, scheme);
    }
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(server.port());
    // The ports are chosen at run time, so the expected texts can be completed only here. QFETCH
    // made local copies, so the replacements leave the table unchanged.
    error_line.replace(QStringLiteral("{url}"), url.toString()).replace(QStringLiteral("{base}"), base);
    error_text.replace(QStringLiteral("{url}"), url.toString());

    const QString cache = sandbox.path(QStringLiteral("update_cache.json"));
    test::LogCapture log;
    UpdateChecker checker(url, cache);
    checker.set_installer_kind(InstallerKind::windows_setup); // the asset rows name setup programs
    // Only these two paths use up their whole time-out, so they get the short one. With the long
    // one, each would hold up the run for the full answer_timeout.
    const bool silent_server = path == QStringLiteral("/silent") || path == QStringLiteral("/stall");
    const UpdateCheckResult result = checker.check_for_updates(silent_server ? fast_timeout : answer_timeout);

    QCOMPARE(result.outcome, UpdateOutcome::failed);
    if (error_text == QStringLiteral("*")) {
        QVERIFY(!result.error.isEmpty());
    } else {
        QCOMPARE(result.error, error_text);
    }
    const QStringList errors = log.messages_at(QStringLiteral("ERROR"));
    // A failure is reported once. A second ERROR, for example from an outer handler logging the
    // same failure again, breaks this.
    QCOMPARE(errors.size(), 1);
    const QString head = errors.first().section(QLatin1Char('\n'), 0, 0);
    if (error_line.endsWith(QStringLiteral("{any}"))) {
        // "{any}" has 5 characters, so chopped(5) leaves the fixed beginning of the line. The next
        // check ties the rest to result.error, so the log and the caller get the same text.
        QVERIFY2(head.startsWith(error_line.chopped(5)), qPrintable(head));
        QVERIFY(head.endsWith(result.error));
    } else {
        QCOMPARE(head, error_line);
    }
    // The first line was compared above, so any line break in the message marks the trace that
    // follows it.
    QCOMPARE(errors.first().contains(QLatin1Char('\n')), traced);
    QVERIFY(!QFile::exists(cache));
    QVERIFY(!log.contains(QStringLiteral("Update cache saved")));
}

// A server whose certificate nobody vouches for must not be believed: if verification were
// off, this check would read the release and answer newer.
void TestUpdateChecker::certificates_are_verified() {
    if (!QSslSocket::supportsSsl()) {
        QSKIP("no TLS backend");
    }
    test::TestSandbox sandbox;
    const QString key_path = sandbox.path(QStringLiteral("key.pem"));
    const QString cert_path = sandbox.path(QStringLiteral("cert.pem"));
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                   key_path, "-out", cert_path, "-days", "1", "-subj", "/CN=127.0.0.1", "-addext",
                   "subjectAltName=IP:127.0.0.1"});
    // This is also true when the tool is not installed, since waitForFinished then returns false.
    // The machine lacks a tool in that case, so the test is skipped and does not fail.
    if (!openssl.waitForFinished(10000) || openssl.exitCode() != 0) {
        QSKIP("the openssl tool could not make a test certificate");
    }
    QFile key_file(key_path);
    QVERIFY(key_file.open(QIODevice::ReadOnly));
    // fromPath returns an empty list when it can read nothing, so the size is checked before
    // first() is used.
    const QList<QSslCertificate> certs = QSslCertificate::fromPath(cert_path);
    QCOMPARE(certs.size(), 1);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(certs.first());
    // The key is read from the open file, and the algorithm given here has to match the "ec" key
    // made above.
    tls.setPrivateKey(QSslKey(&key_file, QSsl::Ec));
    QSslServer tls_server;
    tls_server.setSslConfiguration(tls);
    QVERIFY(tls_server.listen(QHostAddress::LocalHost, 0));
    // The server works on the TLS listener instead of one of its own. The listener is declared
    // first, so it is destroyed after the server that uses it.
    ReleaseServer server(&tls_server);
    server.route("/latest", json_route(release_json(QStringLiteral("v9.0.0"))));

    const QString cache = sandbox.path(QStringLiteral("update_cache.json"));
    test::LogCapture log;
    UpdateChecker checker(server.url(QStringLiteral("/latest"), QStringLiteral("https")), cache);
    const UpdateCheckResult result = checker.check_for_updates(2.0);
    QCOMPARE(result.outcome, UpdateOutcome::failed);
    QCOMPARE(error_heads(log),
             QStringList{QStringLiteral("Could not connect to update server (check internet connection)")});
    // The refusal comes during the handshake, so no HTTP request reaches the server. An empty list
    // tells this apart from a check that read the answer and dropped it afterwards.
    QVERIFY(server.requests().isEmpty());
    QVERIFY(!QFile::exists(cache));
}

// Two hops with different status codes, 301 and 307, and Location values without a host, so each
// has to be resolved against the address that sent it.
void TestUpdateChecker::redirect_is_followed() {
    test::TestSandbox sandbox;
    ReleaseServer server;
    server.route("/old", Route{Route::Mode::answer, 301, "Moved Permanently", "", "Location: /hop\r\n"});
    server.route("/hop", Route{Route::Mode::answer, 307, "Temporary Redirect", "", "Location: /new\r\n"});
    server.route("/new", json_route(release_json(QStringLiteral("v1.0.3"))));
    UpdateChecker checker(server.url(QStringLiteral("/old")), sandbox.path(QStringLiteral("c.json")));
    QCOMPARE(checker.check_for_updates(answer_timeout).outcome, UpdateOutcome::newer);
    // Qt may send a request again on a fresh connection when the server closed the one it
    // meant to reuse, so the same path can follow itself; the hops must still come in order.
    QList<QByteArray> paths;
    for (const QByteArray& request : server.requests()) {
        // A request starts like "GET /old HTTP/1.1", so the second word is the path. value(1)
        // gives an empty array where there is no second word, while an index would be out of
        // range.
        const QByteArray path = request.split(' ').value(1);
        // Only a repeat directly after itself is dropped: /old, /old, /hop, /new becomes three
        // entries, but /old, /hop, /old, /new would stay as four and fail.
        if (paths.isEmpty() || paths.last() != path) {
            paths.append(path);
        }
    }
    QCOMPARE(paths, (QList<QByteArray>{"/old", "/hop", "/new"}));
    // The User-Agent has to be sent on the last hop too, not just on the first request.
    QVERIFY(server.requests().last().contains("User-Agent: Ordivane/1.0.2"));
}

// One byte a second never trips the inactivity rule; the deadline of the whole check ends it
// as a time-out.
void TestUpdateChecker::trickled_answer_ends_at_the_deadline() {
    test::TestSandbox sandbox;
    ReleaseServer server;
    // The answer is valid and more than a hundred bytes long, so at one byte a second it would
    // need well over a minute. Only the deadline can end the check early.
    Route trickle = json_route(release_json(QStringLiteral("1.0.3")));
    trickle.mode = Route::Mode::trickle;
    trickle.trickle_interval_ms = 1000;
    server.route("/trickle", trickle);
    const QString cache = sandbox.path(QStringLiteral("update_cache.json"));
    test::LogCapture log;
    // The last argument is the deadline for the whole check, here 3 seconds. It comes after the
    // clock, so the system clock has to be named to reach it.
    UpdateChecker checker(server.url(QStringLiteral("/trickle")), cache, SystemClock::instance(),
                          std::chrono::milliseconds(3000));
    const UpdateCheckResult result = checker.check_for_updates(answer_timeout);
    QCOMPARE(result.outcome, UpdateOutcome::failed);
    // The result gives the host and the deadline, while the log keeps the same short line as for a
    // server that never answers.
    QCOMPARE(result.error, QStringLiteral("No complete answer from 127.0.0.1 within 3 seconds"));
    QCOMPARE(log.messages_at(QStringLiteral("ERROR")), QStringList{"Update check timed out"});
    // Running into the deadline must not start a second request.
    QCOMPARE(server.requests().size(), 1);
    QVERIFY(!QFile::exists(cache));
}

void TestUpdateChecker::unwritable_cache_does_not_change_the_answer() {
    test::TestSandbox sandbox;
    ReleaseServer server;
    server.route("/latest", json_route(release_json(QStringLiteral("1.0.3"))));
    test::LogCapture log;
    // The directory does not exist and is not created for the cache, so saving fails. That is
    // logged as a WARNING and no more: the release was read, and the caller still learns that it
    // is newer.
    UpdateChecker checker(server.url(QStringLiteral("/latest")), sandbox.path(QStringLiteral("no/such/dir/c.json")));
    QCOMPARE(checker.check_for_updates(answer_timeout).outcome, UpdateOutcome::newer);
    const QStringList warnings = log.messages_at(QStringLiteral("WARNING"));
    QCOMPARE(warnings.size(), 1);
    QVERIFY2(warnings.first().startsWith(QStringLiteral("Failed to save update cache: ")),
             qPrintable(warnings.first()));
    QVERIFY(!log.contains(QStringLiteral("Update cache saved")));
}

// A check is due once a full day has passed since last_check. The skipped line shows the hours
// left over after whole days are taken off, rounded down. A file that cannot be used leads to a
// check and a WARNING, so damage to the cache never stops updates for good.
void TestUpdateChecker::throttle_data() {
    QTest::addColumn<QByteArray>("cache"); // file content; "<none>" = no file
    QTest::addColumn<bool>("should_check");
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("line"); // exact, or a prefix ending in "..."
    // "now" is 2026-03-10 15:30:00 local time.
    QTest::newRow("no cache file") << QByteArray("<none>") << true << "DEBUG"
                                   << "Should check for updates";
    QTest::newRow("23 hours ago") << QByteArray(R"({"last_check": "2026-03-09T16:30:00"})") << false << "DEBUG"
                                  << "Update check skipped (last check: 23h ago)";
    // The age is 24 h less 59.5 s, which is 23 h 59 min 0.5 s. It is rounded down to 23h and is
    // still short of a day.
    QTest::newRow("23 h 59 min ago, with fraction")
        << QByteArray(R"({"last_check": "2026-03-09T15:30:59.500000"})") << false << "DEBUG"
        << "Update check skipped (last check: 23h ago)";
    // The limit itself counts as due: 24 h exactly leads to a check.
    QTest::newRow("exactly a day") << QByteArray(R"({"last_check": "2026-03-09T15:30:00"})") << true << "DEBUG"
                                   << "Should check for updates";
    QTest::newRow("25 hours ago") << QByteArray(R"({"last_check": "2026-03-09T14:30:00"})") << true << "DEBUG"
                                  << "Should check for updates";
    QTest::newRow("just now") << QByteArray(R"({"last_check": "2026-03-10T15:29:00.123"})") << false << "DEBUG"
                              << "Update check skipped (last check: 0h ago)";
    // A time ahead of the clock is not due. The age of -2 h is taken as -1 day plus 22 h, and the
    // 22 is what the line shows.
    QTest::newRow("two hours in the future")
        << QByteArray(R"({"last_check": "2026-03-10T17:30:00"})") << false << "DEBUG"
        << "Update check skipped (last check: 22h ago)";
    // The age is -30 h, or -2 days plus 18 h, hence 18h. Hours cut off toward zero would show
    // another number here.
    QTest::newRow("thirty hours in the future")
        << QByteArray(R"({"last_check": "2026-03-11T21:30:00"})") << false << "DEBUG"
        << "Update check skipped (last check: 18h ago)";
    QTest::newRow("a date alone is midnight") << QByteArray(R"({"last_check": "2026-03-10"})") << false << "DEBUG"
                                              << "Update check skipped (last check: 15h ago)";
    QTest::newRow("blank separator") << QByteArray(R"({"last_check": "2026-03-10 12:00:00"})") << false << "DEBUG"
                                     << "Update check skipped (last check: 3h ago)";
    // A readable cache without the key is treated like no cache at all, so it gives the DEBUG line
    // and no warning.
    QTest::newRow("key missing") << QByteArray(R"({"update_available": false})") << true << "DEBUG"
                                 << "Should check for updates";
    QTest::newRow("invalid JSON") << QByteArray("{\"last_check\": ") << true << "WARNING"
                                  << "Error reading update cache: ...";
    QTest::newRow("not an object") << QByteArray(R"(["2026-03-10T15:00:00"])") << true << "WARNING"
                                   << "Error reading update cache: update cache is not a JSON object";
    // The cache holds local time without an offset. A value with one is refused instead of
    // converted, and the Z of the next row counts as an offset too.
    QTest::newRow("UTC offset") << QByteArray(R"({"last_check": "2026-03-10T15:00:00+00:00"})") << true << "WARNING"
                                << "Error reading update cache: last check time carries a UTC offset: "
                                   "'2026-03-10T15:00:00+00:00'";
    QTest::newRow("zulu") << QByteArray(R"({"last_check": "2026-03-10T15:00:00Z"})") << true << "WARNING"
                          << "Error reading update cache: last check time carries a UTC offset: '2026-03-10T15:00:00Z'";
    QTest::newRow("not a date") << QByteArray(R"({"last_check": "yesterday"})") << true << "WARNING"
                                << "Error reading update cache: Invalid isoformat string: 'yesterday'";
    // The text has the right shape, but February has no day 30, so the values are checked as well
    // as the form.
    QTest::newRow("impossible date") << QByteArray(R"({"last_check": "2026-02-30T10:00:00"})") << true << "WARNING"
                                     << "Error reading update cache: ...";
    QTest::newRow("not a text") << QByteArray(R"({"last_check": 1741615200})") << true << "WARNING"
                                << "Error reading update cache: 'last_check' is not a text";
}

void TestUpdateChecker::throttle() {
    QFETCH(QByteArray, cache);
    QFETCH(bool, should_check);
    QFETCH(QString, level);
    QFETCH(QString, line);
    test::TestSandbox sandbox;
    const QString path = sandbox.path(QStringLiteral("update_cache.json"));
    if (cache != "<none>") {
        sandbox.write_file(QStringLiteral("update_cache.json"), cache);
    }
    const FixedClock clock(local_time(2026, 3, 10, 15, 30));
    test::LogCapture log;
    const UpdateChecker checker(QUrl(QStringLiteral("http://127.0.0.1:9/")), path, clock);
    QCOMPARE(checker.should_check_for_updates(), should_check);
    const QStringList lines = log.messages_at(level);
    // Each call explains itself with exactly one line at the row's level.
    QCOMPARE(lines.size(), 1);
    if (line.endsWith(QStringLiteral("..."))) {
        // chopped(3) removes the dots. For "Error reading update cache: ..." the prefix has 28
        // characters and the row 31, so the logged line needs at least 32: a warning without any
        // detail does not pass.
        QVERIFY2(lines.first().startsWith(line.chopped(3)) && lines.first().size() > line.size(),
                 qPrintable(lines.first()));
    } else {
        QCOMPARE(lines.first(), line);
    }
    // After a warning the answer is also true, but the usual DEBUG line must not follow it, or one
    // decision would be logged twice.
    if (level == QStringLiteral("WARNING")) {
        QVERIFY(!log.contains(QStringLiteral("Should check for updates")));
    }
}

// The expected value is the sign: 1 when first is larger, -1 when it is smaller, 0 when both are
// equal. A pair that cannot be compared also gives 0, and only the ERROR message sets it apart
// from equal versions.
void TestUpdateChecker::compare_versions_data() {
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<int>("expected");
    QTest::addColumn<QString>("error");
    // The parts are compared as numbers, so 10 is larger than 2; as text, "10" would sort before
    // "2".
    QTest::newRow("numeric, not textual") << "1.0.10"
                                          << "1.0.2" << 1 << "";
    QTest::newRow("smaller") << "1.0.2"
                             << "1.0.10" << -1 << "";
    // The shorter version is filled up with zeros, so 1.0 is read as 1.0.0.
    QTest::newRow("padding with zeros") << "1.0"
                                        << "1.0.0" << 0 << "";
    QTest::newRow("leading v") << "v1.1"
                               << "1.0.2" << 1 << "";
    QTest::newRow("shorter but larger") << "2"
                                        << "1.9.9" << 1 << "";
    QTest::newRow("many v") << "vv1.0.3"
                            << "1.0.3" << 0 << "";
    // Blanks around a part and a plus sign are accepted, so " 1 . +2" is read as 1 and 2.
    QTest::newRow("blanks and sign") << " 1 . +2"
                                     << "1.2" << 0 << "";
    QTest::newRow("leading zeros") << "1.002"
                                   << "1.2" << 0 << "";
    // A minus sign is part of the number, so the comparison is -1 against 0 and the first version
    // is smaller.
    QTest::newRow("negative part") << "1.-1"
                                   << "1.0" << -1 << "";
    // Both second parts must keep their real size. The right one is the largest unsigned 64-bit
    // number and the left one lies beyond it; a conversion that stops at that limit would call
    // them equal.
    QTest::newRow("beyond 64 bits") << "1.99999999999999999999"
                                    << "1.18446744073709551615" << 1 << "";
    // The message quotes the versions as they were passed in, with the v. In
    // answered_check_writes_the_cache the v is already gone before the comparison, so the same
    // error reads '1.0.3-beta' there.
    QTest::newRow("beta suffix") << "v1.0.3-beta"
                                 << "1.0.2" << 0
                                 << "Error comparing versions 'v1.0.3-beta' and '1.0.2': invalid version part '3-beta'";
    // An empty part is an error and is neither skipped nor read as zero.
    QTest::newRow("empty part") << "1..2"
                                << "1.2" << 0 << "Error comparing versions '1..2' and '1.2': invalid version part ''";
    QTest::newRow("upper-case V is not stripped")
        << "V1.0"
        << "1.0" << 0 << "Error comparing versions 'V1.0' and '1.0': invalid version part 'V1'";
    // A null QString means that no version was given. It has a message of its own, not the one for
    // an invalid part.
    QTest::newRow("absent") << QString() << "1.0" << 0 << "Error comparing versions '' and '1.0': no version given";
}

void TestUpdateChecker::compare_versions() {
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(int, expected);
    QFETCH(QString, error);
    test::LogCapture log;
    QCOMPARE(UpdateChecker::compare_versions(first, second), expected);
    // The complete ERROR list is compared, so rows without an error text also prove that nothing
    // was logged.
    QCOMPARE(log.messages_at(QStringLiteral("ERROR")), error.isEmpty() ? QStringList() : QStringList{error});
}

void TestUpdateChecker::cache_read_back_and_cleared() {
    test::TestSandbox sandbox;
    const QString path = sandbox.path(QStringLiteral("update_cache.json"));
    FixedClock clock(local_time(2026, 3, 10, 15, 30));
    UpdateChecker checker(QUrl(QStringLiteral("http://127.0.0.1:9/")), path, clock);
    // Without a file the result is empty, so callers have to test it before using it.
    QVERIFY(!checker.load_update_cache());
    // No check has run yet, so the saved cache has no latest version and holds null for it.
    checker.save_update_cache();
    const auto cache = checker.load_update_cache();
    QVERIFY(cache);
    // dump() without an indent gives compact JSON, unlike the indented file. The keys come back in
    // the order they were written, and the time has no fraction because the clock stands on a
    // whole second.
    QCOMPARE(cache->dump(), std::string(R"({"last_check":"2026-03-10T15:30:00","update_available":false,)"
                                        R"("latest_version":null,"current_version":"1.0.2"})"));
    // What the checker writes, the throttle reads back.
    clock.advance(std::chrono::hours(5));
    // Five hours are less than a day, so the file just written holds the next check back. Once it
    // is cleared below, a check is due again at the same clock time.
    QVERIFY(!checker.should_check_for_updates());
    QVERIFY(checker.clear_update_cache());
    QVERIFY(!QFile::exists(path));
    QVERIFY(checker.should_check_for_updates());
}

// The cache holds local wall-clock time without an offset; in a zone 5.5 hours from UTC, a
// value misread as UTC would turn the 25-hour answer around.
void TestUpdateChecker::throttle_in_a_zone_off_utc() {
    test::TestSandbox sandbox;
    // The members are set before the constructor's body runs, so they hold the old TZ before it is
    // replaced. The destructor puts it back even when a failed QCOMPARE leaves the test early,
    // which keeps the zone from leaking into later tests. The flag had tells a variable that was
    // empty from one that was not set.
    struct ZoneGuard {
        QByteArray previous = qgetenv("TZ");
        bool had = qEnvironmentVariableIsSet("TZ");
        ZoneGuard() {
            qputenv("TZ", "Asia/Kolkata");
            // The C library may keep the old zone until tzset makes it read TZ again.
            tzset();
        }
        ~ZoneGuard() {
            if (had) {
                qputenv("TZ", previous);
            } else {
                qunsetenv("TZ");
            }
            tzset();
        }
    } zone;
    const QString path = sandbox.path(QStringLiteral("update_cache.json"));
    // This has to come after the guard, so that 23:45 is the time of day in the new zone.
    const auto at = local_time(2026, 6, 1, 23, 45);
    const FixedClock write_clock(at);
    UpdateChecker(QUrl(QStringLiteral("http://127.0.0.1:9/")), path, write_clock).save_update_cache(true);
    const QByteArray written = read_all(path);

    struct Case {
        std::chrono::hours later;
        bool should_check;
    };
    // Read as UTC, the saved 23:45 would lie 5.5 hours later. The 25-hour case would then look
    // 19.5 hours old and be skipped, though a check is due. The case of -3 hours is a clock set
    // back, which is not due.
    for (const Case& c : {Case{std::chrono::hours(23), false}, Case{std::chrono::hours(25), true},
                          Case{std::chrono::hours(-3), false}}) {
        const FixedClock clock(at + c.later);
        QCOMPARE(UpdateChecker(QUrl(QStringLiteral("http://127.0.0.1:9/")), path, clock).should_check_for_updates(),
                 c.should_check);
    }
    // The file must hold the local time of day. In UTC the same instant would read 18:15.
    QVERIFY2(written.contains("\"last_check\": \"2026-06-01T23:45:00\""), written.constData());
}

void TestUpdateChecker::download_update_data() {
    QTest::addColumn<QByteArray>("asset_url"); // "{base}" is the server's address
    QTest::addColumn<bool>("downloaded");
    QTest::newRow("http installer") << QByteArray("{base}/files/Setup.exe") << true;
    // No route is set for gone.exe, so the server's answer is a failure status.
    QTest::newRow("failure status") << QByteArray("{base}/files/gone.exe") << false;
    // The address names a file on this machine. The check accepts the release and hands the
    // address on unchanged; it is the download that has to refuse it.
    QTest::newRow("not http") << QByteArray("file:///etc/hostname") << false;
}

void TestUpdateChecker::download_update() {
    QFETCH(QByteArray, asset_url);
    QFETCH(bool, downloaded);
    test::TestSandbox sandbox;
    ReleaseServer server;
    const QByteArray installer(200000, 'M');
    server.route("/files/Setup.exe", json_route(installer));
    // The release body has to carry the server's real address, whose port is known only once the
    // server exists, so the route for /latest is set after this.
    asset_url.replace("{base}", QStringLiteral("http://127.0.0.1:%1").arg(server.port()).toUtf8());
    server.route("/latest", json_route(R"({"tag_name": "1.0.3", "assets": [{"name": "Setup.exe",
                                          "browser_download_url": ")" +
                                       asset_url + "\"}]}"));
    UpdateChecker checker(server.url(QStringLiteral("/latest")), sandbox.path(QStringLiteral("c.json")));
    checker.set_installer_kind(InstallerKind::windows_setup);
    QCOMPARE(checker.check_for_updates(answer_timeout).outcome, UpdateOutcome::newer);
    // Even the address that is not http is reported as given, which shows that the later failure
    // comes from download_update.
    QCOMPARE(checker.get_update_info().download_url, QString::fromUtf8(asset_url));

    const QString target = sandbox.path(QStringLiteral("Setup.exe"));
    // The capture starts after the check, so the count of errors below covers the download alone.
    test::LogCapture log;
    QCOMPARE(checker.download_update(target, 2.0), downloaded);
    if (downloaded) {
        QCOMPARE(read_all(target), installer);
    } else {
        // A failed download must leave nothing at the target path, such as an error page saved
        // under the installer's name.
        QVERIFY(!QFile::exists(target));
        QCOMPARE(log.messages_at(QStringLiteral("ERROR")).size(), 1);
    }
}

void TestUpdateChecker::installer_asset_choice_data() {
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<InstallerKind>("kind");
    QTest::addColumn<QString>("chosen");
    // The arm64 package stands before the amd64 one, so a choice that took the first .deb would
    // fail the next row.
    const QStringList release{"notes.txt", "app_1.0_arm64.deb", "app-1.0-Setup.exe", "app_1.0_amd64.deb"};
    QTest::newRow("deb for the machine") << release << InstallerKind::debian_package << "app_1.0_amd64.deb";
    QTest::newRow("setup on Windows") << release << InstallerKind::windows_setup << "app-1.0-Setup.exe";
    // A package marked "all" fits any architecture, so it is chosen over the arm64 one that comes
    // first.
    QTest::newRow("an architecture-free package")
        << QStringList{"app_1.0_arm64.deb", "app_1.0_all.deb"} << InstallerKind::debian_package << "app_1.0_all.deb";
    // The result is empty rather than a package for another machine, and the setup program does
    // not step in on a Debian system.
    QTest::newRow("only another machine's package")
        << QStringList{"app_1.0_arm64.deb", "app-setup.exe"} << InstallerKind::debian_package << "";
    // The name says nothing about an architecture, so there is nothing to rule the package out.
    QTest::newRow("a package without an architecture in its name")
        << QStringList{"app.deb"} << InstallerKind::debian_package << "app.deb";
    QTest::newRow("no deb on Linux") << QStringList{"app-setup.exe"} << InstallerKind::debian_package << "";
    // With the kind none, no asset is picked even though both sorts of installer are in the list.
    QTest::newRow("other systems take the release page") << release << InstallerKind::none << "";
}

void TestUpdateChecker::installer_asset_choice() {
    QFETCH(QStringList, names);
    QFETCH(InstallerKind, kind);
    QFETCH(QString, chosen);
    // The architecture is passed in as "amd64", so these rows give the same result on any machine,
    // while release_fields_and_installer uses the architecture of the machine it runs on.
    QCOMPARE(choose_installer_asset(names, kind, QStringLiteral("amd64")), chosen);
}

// This main creates a QCoreApplication, so the tests need no display. The .moc file has to be
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestUpdateChecker)
#include "tst_update_checker.moc"
