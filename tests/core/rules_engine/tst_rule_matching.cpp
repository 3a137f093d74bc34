// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/core/platform/birth_time.h"
#include "app/core/rules_engine/rules_engine.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_sandbox.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QtTest>

#include <ctime>

using namespace ordivane;
using json = nlohmann::ordered_json;

namespace {

// matches() returns false for both no_match and failure; what tells them apart is the ERROR line
// that a failure logs. The tests therefore check the return value and the log together.
enum class Verdict { no_match, match, failure };

// Goes through milliseconds since the epoch, which do not depend on the zone, so a local QDateTime
// and the clock's time point mean the same instant.
std::chrono::system_clock::time_point time_point_of(const QDateTime& at) {
    return std::chrono::system_clock::time_point(std::chrono::milliseconds(at.toMSecsSinceEpoch()));
}

// A real file of `size` bytes (sparse) last modified at `modified`.
QString make_file(const test::TestSandbox& sandbox, const QString& relative, qint64 size, const QDateTime& modified) {
    const QString path = sandbox.write_file(relative, QByteArray());
    QFile file(path);
    // The order matters: resizing changes the modification time, so the time is set last. The "||"
    // chain keeps that order and stops at the first step that fails.
    if (!file.open(QIODevice::ReadWrite) || !file.resize(size) ||
        !file.setFileTime(modified, QFileDevice::FileModificationTime)) {
        // Ends the whole program, since a helper that returns a path cannot fail the test with
        // QVERIFY.
        qFatal("cannot prepare %s", qPrintable(path));
    }
    return path;
}

// Sets the time zone for the whole process while it lives and puts the old one back when
// destroyed. The environment is shared, so nothing else may depend on local time in the meantime.
class ScopedTimeZone {
public:
    // The members are initialised before the body runs, so they hold the old zone and not the new
    // one.
    explicit ScopedTimeZone(const char* zone) : had_(qEnvironmentVariableIsSet("TZ")), previous_(qgetenv("TZ")) {
        qputenv("TZ", zone);
        // Makes the C library read TZ again; changing the variable alone need not reach it.
        tzset();
    }
    ~ScopedTimeZone() {
        // An unset TZ and an empty one both read back as an empty array but can mean different
        // zones, so the flag decides whether to restore or to remove the variable.
        if (had_) {
            qputenv("TZ", previous_);
        } else {
            qunsetenv("TZ");
        }
        // Needed here as well, or the C library could stay in the test's zone after the variable
        // is restored.
        tzset();
    }

private:
    bool had_;
    QByteArray previous_;
};

} // namespace

// Lets a Verdict travel through a test data column. The macro specialises a Qt template and has to
// stand at global scope, after the enum.
Q_DECLARE_METATYPE(Verdict)

class TestRuleMatching final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pattern_data();
    void pattern();
    void conditions_data();
    void conditions();
    void age_uses_local_wall_clock_data();
    void age_uses_local_wall_clock();
    void disabled_rule_is_silent();
    void deleted_file();
    void object_form_round_trip();
    void from_dict_fills_defaults();
    void from_dict_rejects_data();
    void from_dict_rejects();
    void combined_conditions_data();
    void combined_conditions();
    void mime_type_data();
    void mime_type();
    void birth_time_conditions();
    void later_keys_object_form_data();
    void later_keys_object_form();
};

void TestRuleMatching::pattern_data() {
    QTest::addColumn<QString>("pattern");
    // The paths need not exist: a rule without conditions is decided by the path's text alone.
    QTest::addColumn<QString>("path");
    QTest::addColumn<Verdict>("verdict");
    const auto row = [](const char* tag, const QString& pattern, const QString& path, Verdict verdict) {
        QTest::newRow(tag) << pattern << path << verdict;
    };
    using V = Verdict;
    // Wildcard mode
    row("case folded", QStringLiteral("*.jpg"), QStringLiteral("/d/PHOTO.JPG"), V::match);
    row("other suffix", QStringLiteral("*.jpg"), QStringLiteral("/d/photo.jpeg"), V::no_match);
    // The pattern has to cover the name to its end; here ".bak" is left over.
    row("whole name covered", QStringLiteral("*.pdf"), QStringLiteral("/d/report.pdf.bak"), V::no_match);
    row("star anywhere", QStringLiteral("*invoice*"), QStringLiteral("/d/my_INVOICE_2020.txt"), V::match);
    row("star alone", QStringLiteral("*invoice*"), QStringLiteral("/d/invoice"), V::match);
    row("star spans dots", QStringLiteral("a*z"), QStringLiteral("/d/a.b.c.z"), V::match);
    row("star takes leading dot", QStringLiteral("*"), QStringLiteral("/d/.hidden"), V::match);
    // The first star takes "X" and the second "Yb", which leaves the final "c" for the pattern's
    // last letter.
    row("backtracking", QStringLiteral("a*b*c"), QStringLiteral("/d/aXbYbc"), V::match);
    // The name ends in "b" and the pattern in "c", so every way of sharing out the stars must be
    // tried and given up.
    row("backtracking fails", QStringLiteral("a*b*c"), QStringLiteral("/d/aXbYcb"), V::no_match);
    row("question one char", QStringLiteral("?.txt"), QStringLiteral("/d/a.txt"), V::match);
    row("question not two", QStringLiteral("?.txt"), QStringLiteral("/d/ab.txt"), V::no_match);
    row("question not zero", QStringLiteral("?.txt"), QStringLiteral("/d/.txt"), V::no_match);
    // The emoji is two UTF-16 units in a QString, yet one question mark has to cover it.
    row("question one astral char", QStringLiteral("?.txt"), QStringLiteral(u"/d/\U0001F600.txt"), V::match);
    row("unicode case folded", QStringLiteral(u"*ÉTÉ*"), QStringLiteral(u"/d/Photos été.png"), V::match);
    // A pipe alone does not select expression mode, so it is no alternation and stands for itself,
    // as the next row confirms.
    row("literal pipe", QStringLiteral("a|b"), QStringLiteral("/d/a"), V::no_match);
    row("literal pipe matches itself", QStringLiteral("a|b"), QStringLiteral("/d/a|b"), V::match);
    row("braces are literal", QStringLiteral("*.{jpg,png}"), QStringLiteral("/d/x.jpg"), V::no_match);
    row("dot is literal", QStringLiteral("a.c"), QStringLiteral("/d/abc"), V::no_match);
    // A pattern with separators is compared folder by folder from the end of the path, and case is
    // ignored in folders too.
    row("folder component", QStringLiteral("Downloads/*.pdf"), QStringLiteral("/home/u/downloads/x.PDF"), V::match);
    // The folder that directly holds x.pdf is "sub", so Downloads one level higher does not count.
    row("folder must hold it directly", QStringLiteral("Downloads/*.pdf"),
        QStringLiteral("/home/u/Downloads/sub/x.pdf"), V::no_match);
    row("backslash separates", QStringLiteral("downloads\\*.pdf"), QStringLiteral("/home/u/Downloads/x.pdf"), V::match);
    // The backslash splits the pattern into "invoice_.*" and ".pdf". The path has a folder
    // "invoice_.2020" holding a file ".pdf", so both parts fit.
    row("editor example is two components", QStringLiteral("invoice_.*\\.pdf"), QStringLiteral("/d/invoice_.2020/.pdf"),
        V::match);
    // The same pattern wants a file named ".pdf", so the plain name does not fit, although it
    // would if the text were read as an expression.
    row("editor example on a plain name", QStringLiteral("invoice_.*\\.pdf"), QStringLiteral("/d/invoice_2020.pdf"),
        V::no_match);
    row("dot component dropped", QStringLiteral("./*.txt"), QStringLiteral("/d/a.txt"), V::match);
    row("empty component dropped", QStringLiteral("a//b.txt"), QStringLiteral("/x/a/b.txt"), V::match);
    // Three parts are wanted and the path has two, so the comparison has to stop without running
    // past the root.
    row("longer than the path", QStringLiteral("x/y/a.txt"), QStringLiteral("/y/a.txt"), V::no_match);
    // A leading slash ties the pattern to the root: both sides then need the same number of parts,
    // here three, with the star taking "u".
    row("rooted, same depth", QStringLiteral("/home/*/a.txt"), QStringLiteral("/home/u/a.txt"), V::match);
    // Without the leading slash this would fit; the extra folder "x" breaks the equal depth.
    row("rooted, deeper path", QStringLiteral("/home/*/a.txt"), QStringLiteral("/x/home/u/a.txt"), V::no_match);
    row("rooted name only", QStringLiteral("/a.txt"), QStringLiteral("/d/a.txt"), V::no_match);
    row("drive needs the same drive", QStringLiteral("c:/docs/*.pdf"), QStringLiteral("/docs/a.pdf"), V::no_match);
    // This row and the next two leave no name part to compare, since separators and a lone dot are
    // dropped. That counts as a failure and is logged, not as a quiet mismatch.
    row("empty pattern", QString(), QStringLiteral("/d/a.txt"), V::failure);
    row("only separators", QStringLiteral("/"), QStringLiteral("/d/a.txt"), V::failure);
    row("only a dot", QStringLiteral("."), QStringLiteral("/d/a.txt"), V::failure);
    // Regular-expression mode
    row("range selects expression", QStringLiteral("[0-9]*"), QStringLiteral("/d/2024.txt"), V::match);
    // The expression has to match from the first character, and the name starts with "a".
    row("anchored at the start", QStringLiteral("[0-9]+"), QStringLiteral("/d/a2024.txt"), V::no_match);
    row("caret and case", QStringLiteral("^rep"), QStringLiteral("/d/Report_final.pdf"), V::match);
    // The match may stop early: "(inv)" covers "Inv" and the rest of the name is left alone.
    row("need not reach the end", QStringLiteral("(inv)"), QStringLiteral("/d/Invoice.pdf"), V::match);
    // With a dollar sign the end does count, and ".pdf" still follows "report".
    row("dollar reaches the end", QStringLiteral("report$"), QStringLiteral("/d/report.pdf"), V::no_match);
    row("dollar at the end", QStringLiteral("report$"), QStringLiteral("/d/REPORT"), V::match);
    row("alternation at the start", QStringLiteral("(foo|bar)"), QStringLiteral("/d/xbar"), V::no_match);
    row("plus selects expression", QStringLiteral("inv.+pdf"), QStringLiteral("/d/invoice.pdf"), V::match);
    // An expression sees the file name alone, so a folder that would fit makes no difference.
    row("folders never tested", QStringLiteral("^folder"), QStringLiteral("/folder/x.txt"), V::no_match);
    row("unicode case-insensitive", QStringLiteral(u"^été"), QStringLiteral(u"/d/ÉTÉ.png"), V::match);
    // An expression that does not compile is a failure: false is returned and the reason is
    // logged.
    row("invalid expression", QStringLiteral("[unclosed"), QStringLiteral("/d/a.txt"), V::failure);
    row("unbalanced group", QStringLiteral("(a"), QStringLiteral("/d/a.txt"), V::failure);
}

void TestRuleMatching::pattern() {
    QFETCH(QString, pattern);
    QFETCH(QString, path);
    QFETCH(Verdict, verdict);
    const Rule rule(1, QStringLiteral("r"), pattern, QStringLiteral("T"));
    // Has to exist before the first call, or that call's log lines would be missed.
    test::LogCapture capture;
    for (int call = 0; call < 2; ++call) { // a failing pattern fails (and logs) on every call
        QCOMPARE(rule.matches(path), verdict == Verdict::match);
    }
    const QStringList errors = capture.messages_at(QStringLiteral("ERROR"));
    if (verdict == Verdict::failure) {
        // Two calls give two lines: the failure is reported again and not swallowed after the
        // first time.
        QCOMPARE(errors.size(), 2);
        QVERIFY2(errors[0].startsWith(QStringLiteral("Rule matching failed: ")), qPrintable(errors[0]));
        // The line has to be longer than its prefix, so that a reason follows.
        QVERIFY(errors[0].size() > QStringLiteral("Rule matching failed: ").size());
    } else {
        // A plain mismatch must log no error, which is what keeps it apart from a failure.
        QCOMPARE(errors, QStringList());
    }
}

void TestRuleMatching::conditions_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<qint64>("age_seconds"); // before "now"; negative is in the future
    QTest::addColumn<QByteArray>("conditions");
    QTest::addColumn<int>("analysis"); // 0 none, 1 record without GPS entry, 2 has_gps true, 3 has_gps false
    QTest::addColumn<Verdict>("verdict");

    // A megabyte is 1024 * 1024 bytes here, not a million.
    constexpr qint64 mb = 1048576;
    constexpr qint64 day = 86400;
    using V = Verdict;
    const auto row = [](const char* tag, const char* name, qint64 size, qint64 age, const char* conditions,
                        int analysis, Verdict verdict) {
        QTest::newRow(tag) << QString::fromUtf8(name) << size << age << QByteArray(conditions) << analysis << verdict;
    };
    row("no conditions", "a.bin", 0, 0, "{}", 0, V::match);
    row("min bound included", "v.mp4", 100 * mb, 0, R"({"min_size_mb": 100})", 0, V::match);
    row("max bound included", "v.mp4", 100 * mb, 0, R"({"max_size_mb": 100})", 0, V::match);
    // One byte under the bound is enough to fail, so the size is not rounded to whole megabytes.
    row("below min", "v.mp4", 100 * mb - 1, 0, R"({"min_size_mb": 100})", 0, V::no_match);
    row("above max", "v.mp4", 100 * mb + 1, 0, R"({"max_size_mb": 100})", 0, V::no_match);
    row("fractional min met", "v.mp4", 3 * mb / 2, 0, R"({"min_size_mb": 1.5})", 0, V::match);
    // The file has 1572864 bytes, exactly 1.5 MB; 1.51 is just above it.
    row("fractional min missed", "v.mp4", 3 * mb / 2, 0, R"({"min_size_mb": 1.51})", 0, V::no_match);
    row("older bound included", "a.pdf", 0, 365 * day, R"({"older_than_days": 365})", 0, V::match);
    row("newer bound included", "a.pdf", 0, 365 * day, R"({"newer_than_days": 365})", 0, V::match);
    // The age counts whole days: an hour short of 365 days is 364, which does not reach 365.
    row("364 days 23 hours is 364", "a.pdf", 0, 365 * day - 3600, R"({"older_than_days": 365})", 0, V::no_match);
    row("364 days 23 hours newer", "a.pdf", 0, 365 * day - 3600, R"({"newer_than_days": 364})", 0, V::match);
    // An age of 0 meets both bounds at 0, as each bound includes its own value.
    row("23 hours is age 0", "a.pdf", 0, 23 * 3600, R"({"newer_than_days": 0, "older_than_days": 0})", 0, V::match);
    row("23 hours is not a day", "a.pdf", 0, 23 * 3600, R"({"older_than_days": 1})", 0, V::no_match);
    // Ages round down and not towards zero, so a file dated one hour ahead is -1 days old.
    row("future is age -1", "a.pdf", 0, -3600, R"({"newer_than_days": -1, "older_than_days": -1})", 0, V::match);
    row("future is not age 0", "a.pdf", 0, -3600, R"({"older_than_days": 0})", 0, V::no_match);
    row("suffix lower-cased", "report.PDF", 0, 0, R"({"extensions": [".pdf", ".doc"]})", 0, V::match);
    // The file's suffix is lower-cased but the rule's entries are taken as written, so an entry in
    // capitals can never equal it.
    row("capital entry never matches", "report.pdf", 0, 0, R"({"extensions": [".PDF"]})", 0, V::no_match);
    row("entry needs its dot", "report.pdf", 0, 0, R"({"extensions": ["pdf"]})", 0, V::no_match);
    row("last suffix only", "archive.tar.gz", 0, 0, R"({"extensions": [".tar.gz"]})", 0, V::no_match);
    // A name without a suffix is compared as empty text, which the list has to hold.
    row("no suffix needs empty entry", "Makefile", 0, 0, R"({"extensions": [".pdf", ""]})", 0, V::match);
    row("leading dot is no suffix", ".bashrc", 0, 0, R"({"extensions": [".bashrc"]})", 0, V::no_match);
    // Entries of the wrong type are passed over, while a value that is no list at all is a
    // failure, as a later row shows.
    row("non-text entries ignored", "a.pdf", 0, 0, R"({"extensions": [1, null, ".pdf"]})", 0, V::match);
    row("empty list", "a.pdf", 0, 0, R"({"extensions": []})", 0, V::no_match);
    row("text found ignoring case", "a.pdf", 0, 0, R"({"contains_text": "TOTAL due"})", 1, V::match);
    row("text absent", "a.pdf", 0, 0, R"({"contains_text": "refund"})", 1, V::no_match);
    row("text without record", "a.pdf", 0, 0, R"({"contains_text": "total"})", 0, V::no_match);
    // Without a record the text counts as empty, and empty text contains empty text.
    row("empty text without record", "a.pdf", 0, 0, R"({"contains_text": ""})", 0, V::match);
    row("gps true", "a.jpg", 0, 0, R"({"has_gps": true})", 2, V::match);
    row("gps entry missing", "a.jpg", 0, 0, R"({"has_gps": true})", 1, V::no_match);
    row("gps without record", "a.jpg", 0, 0, R"({"has_gps": true})", 0, V::no_match);
    // A missing entry means unknown, not "no GPS", so asking for false does not match either. The
    // entry must be there and equal to the wanted value.
    row("gps false, entry missing", "a.jpg", 0, 0, R"({"has_gps": false})", 1, V::no_match);
    row("gps false, no record", "a.jpg", 0, 0, R"({"has_gps": false})", 0, V::no_match);
    row("gps false, entry false", "a.jpg", 0, 0, R"({"has_gps": false})", 3, V::match);
    row("gps true, entry false", "a.jpg", 0, 0, R"({"has_gps": true})", 3, V::no_match);
    row("unknown key ignored", "a.pdf", 0, 0, R"({"min_size_mbb": 500, "colour": "red"})", 0, V::match);
    // Size and age sit exactly on their upper bounds, 2 MB and 400 days, so this also shows that
    // the bounds hold when keys are combined.
    row("all pass", "big.PDF", 2 * mb, 400 * day,
        R"({"min_size_mb": 1, "max_size_mb": 2, "older_than_days": 365, "newer_than_days": 400,
            "extensions": [".pdf"], "contains_text": "due", "has_gps": false})",
        3, V::match);
    // The keys are checked in a fixed order, not as written: the size comes first and 0 bytes fail
    // it, so "soon" is never read and nothing is logged.
    row("first failure stops before a bad value", "a.pdf", 0, 0, R"({"older_than_days": "soon", "min_size_mb": 1})", 0,
        V::no_match);
    // The same conditions with a file large enough to pass the size check, so the bad value is
    // reached.
    row("bad value reached", "a.pdf", 2 * mb, 0, R"({"older_than_days": "soon", "min_size_mb": 1})", 0, V::failure);
    row("text where a number belongs", "a.pdf", 0, 0, R"({"max_size_mb": "10"})", 0, V::failure);
    // The value true is not taken for the number 1.
    row("boolean where a number belongs", "a.pdf", 0, 0, R"({"min_size_mb": true})", 0, V::failure);
    row("extensions as a text", "a.pdf", 0, 0, R"({"extensions": ".pdf"})", 0, V::failure);
    row("contains_text as a number", "a.pdf", 0, 0, R"({"contains_text": 5})", 1, V::failure);
}

void TestRuleMatching::conditions() {
    QFETCH(QString, name);
    QFETCH(qint64, size);
    QFETCH(qint64, age_seconds);
    QFETCH(QByteArray, conditions);
    QFETCH(int, analysis);
    QFETCH(Verdict, verdict);

    test::TestSandbox sandbox;
    const QDateTime now(QDate(2026, 6, 15), QTime(12, 0, 0, 250));
    // Days and leftover seconds are taken off separately. For 365 days less an hour that is 364
    // days and 82800 seconds. A negative age leaves a negative remainder: -3600 gives 0 days and
    // adds 3600 seconds, which puts the file in the future.
    const QDateTime modified = now.addDays(-(age_seconds / 86400)).addSecs(-(age_seconds % 86400));
    const QString path = make_file(sandbox, QStringLiteral("in/") + name, size, modified);

    AnalysisRecord record;
    record.content_text = QStringLiteral("Invoice: total DUE 5 EUR");
    // Mode 1 skips this and leaves a record without the GPS entry, a different case from an entry
    // that says false.
    if (analysis == 2 || analysis == 3) {
        record.metadata["has_gps"] = analysis == 2;
    }
    // Keeps the metadata from being empty in mode 1, so there the missing GPS entry is tested
    // beside another key.
    record.metadata["width"] = 10;

    // The star fits every name, so the outcome rests on the conditions alone.
    const Rule rule(1, QStringLiteral("r"), QStringLiteral("*"), QStringLiteral("T"), json::parse(conditions));
    const FixedClock clock(time_point_of(now));
    test::LogCapture capture;
    // Mode 0 passes a null record, which stands for a file with no analysis.
    QCOMPARE(rule.matches(path, analysis == 0 ? nullptr : &record, clock), verdict == Verdict::match);
    const QStringList errors = capture.messages_at(QStringLiteral("ERROR"));
    QCOMPARE(errors.size(), verdict == Verdict::failure ? 1 : 0);
    if (verdict == Verdict::failure) {
        QVERIFY2(errors[0].startsWith(QStringLiteral("Rule matching failed: ")), qPrintable(errors[0]));
    }
}

void TestRuleMatching::age_uses_local_wall_clock_data() {
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QDateTime>("modified");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<qint64>("age");
    const auto local = [](int y, int m, int d, int h, int min) { return QDateTime(QDate(y, m, d), QTime(h, min)); };
    // Berlin's clocks skip an hour that night. Noon to noon is 24 hours on the wall clock, so the
    // age is 1, although 23 hours passed.
    QTest::newRow("spring forward: 23 real hours, one wall day")
        << QByteArray("Europe/Berlin") << local(2026, 3, 28, 12, 0) << local(2026, 3, 29, 12, 0) << qint64(1);
    // The hour is repeated here: 24.5 hours pass, but noon to 11:30 is 23.5 on the wall clock, so
    // the age is 0.
    QTest::newRow("fall back: 24.5 real hours, under one wall day")
        << QByteArray("Europe/Berlin") << local(2026, 10, 24, 12, 0) << local(2026, 10, 25, 11, 30) << qint64(0);
    QTest::newRow("utc exact days") << QByteArray("UTC") << local(2025, 6, 15, 12, 0) << local(2026, 6, 15, 12, 0)
                                    << qint64(365);
    QTest::newRow("utc one millisecond short")
        << QByteArray("UTC") << local(2025, 6, 15, 12, 0).addMSecs(1) << local(2026, 6, 15, 12, 0) << qint64(364);
    QTest::newRow("future rounds down") << QByteArray("UTC") << local(2026, 6, 15, 12, 1) << local(2026, 6, 15, 12, 0)
                                        << qint64(-1);
    // The file is two and a half days ahead, and -2.5 rounds down to -3.
    QTest::newRow("far future") << QByteArray("UTC") << local(2026, 6, 18, 0, 0) << local(2026, 6, 15, 12, 0)
                                << qint64(-3);
}

void TestRuleMatching::age_uses_local_wall_clock() {
    QFETCH(QByteArray, zone);
    QFETCH(QDateTime, modified);
    QFETCH(QDateTime, now);
    QFETCH(qint64, age);
    // Must come before the two times below are built, because a local QDateTime is turned into an
    // instant by the zone in force. The old zone returns at the end of the function.
    const ScopedTimeZone tz(zone.constData());
    // Re-read the wall-clock times in the zone under test.
    const QDateTime m(modified.date(), modified.time());
    // Only the date and time of day are taken over. The row's own value was built before the zone
    // changed and could stand for another instant.
    const QDateTime n(now.date(), now.time());
    QCOMPARE(age_in_days(time_point_of(m), time_point_of(n)), age);
}

void TestRuleMatching::disabled_rule_is_silent() {
    test::LogCapture capture;
    // The pattern would fail and log if it were tried, so silence shows that the enabled flag is
    // tested first.
    const Rule broken(1, QStringLiteral("r"), QStringLiteral("[bad"), QStringLiteral("T"), json::object(), 0, false);
    const Rule fitting(2, QStringLiteral("r"), QStringLiteral("*.txt"), QStringLiteral("T"), json::object(), 0, false);
    QVERIFY(!broken.matches(QStringLiteral("/d/a.txt")));
    QVERIFY(!fitting.matches(QStringLiteral("/d/a.txt")));
    // Compares the lines of all levels, not just errors.
    QCOMPARE(capture.lines(), QStringList());
}

void TestRuleMatching::deleted_file() {
    test::TestSandbox sandbox;
    const QString gone = sandbox.path(QStringLiteral("gone.mp4"));
    test::LogCapture capture;
    // Every size meets a minimum of 0, so a mismatch can only come from the file being gone.
    const Rule sized(1, QStringLiteral("s"), QStringLiteral("*.mp4"), QStringLiteral("T"), json{{"min_size_mb", 0}});
    const Rule aged(2, QStringLiteral("a"), QStringLiteral("*.mp4"), QStringLiteral("T"), json{{"newer_than_days", 9}});
    const Rule plain(3, QStringLiteral("p"), QStringLiteral("*.mp4"), QStringLiteral("T"),
                     json{{"extensions", {".mp4"}}});
    QVERIFY(!sized.matches(gone));
    QVERIFY(!aged.matches(gone));
    // The suffix is read from the path, so this rule matches without touching the disk.
    QVERIFY(plain.matches(gone));
    const QStringList errors = capture.messages_at(QStringLiteral("ERROR"));
    // One line each from the size rule and the age rule; the suffix rule adds none.
    QCOMPARE(errors.size(), 2);
    for (const QString& error : errors) {
        QVERIFY2(error.startsWith(QStringLiteral("Rule matching failed: ")), qPrintable(error));
    }
}

void TestRuleMatching::object_form_round_trip() {
    // The keys are deliberately out of alphabetical order, inside the nested object too, so any
    // sorting on the way would show.
    const json conditions = json::parse(R"({"zeta": [1, {"b": 2, "a": 1}], "extensions": [".pdf"], "alpha": null})");
    const Rule rule(7, QStringLiteral(u"Café"), QStringLiteral("*.pdf"), QStringLiteral("Finance/Invoices"), conditions,
                    -3, false);
    const json object = rule.to_dict();
    // Compared as text because the order of the keys is part of what must be kept.
    QCOMPARE(QString::fromStdString(object.dump()),
             QString::fromUtf8(R"({"id":7,"name":"Café","pattern":"*.pdf","target_folder":"Finance/Invoices",)"
                               R"("conditions":{"zeta":[1,{"b":2,"a":1}],"extensions":[".pdf"],"alpha":null},)"
                               R"("priority":-3,"enabled":false})"));
    QCOMPARE(Rule::from_dict(object), rule);
}

void TestRuleMatching::from_dict_fills_defaults() {
    const Rule rule =
        Rule::from_dict(json::parse(R"({"target_folder": "T", "pattern": "*", "extra": 1, "name": "n", "id": 4})"));
    QCOMPARE(rule, Rule(4, QStringLiteral("n"), QStringLiteral("*"), QStringLiteral("T"), json::object(), 0, true));
    // Conditions left out have to become an empty object and not null.
    QVERIFY(rule.conditions.is_object());
    QCOMPARE(QString::fromStdString(rule.to_dict().dump()),
             QStringLiteral(R"({"id":4,"name":"n","pattern":"*","target_folder":"T","conditions":{},)"
                            R"("priority":0,"enabled":true})"));
}

void TestRuleMatching::from_dict_rejects_data() {
    QTest::addColumn<QByteArray>("object");
    // The first four rows each leave out one required key. The others give wrong types or words
    // that are not accepted.
    QTest::newRow("no id") << QByteArray(R"({"name": "n", "pattern": "*", "target_folder": "T"})");
    QTest::newRow("no name") << QByteArray(R"({"id": 1, "pattern": "*", "target_folder": "T"})");
    QTest::newRow("no pattern") << QByteArray(R"({"id": 1, "name": "n", "target_folder": "T"})");
    QTest::newRow("no target") << QByteArray(R"({"id": 1, "name": "n", "pattern": "*"})");
    QTest::newRow("not an object") << QByteArray(R"(["id", 1])");
    QTest::newRow("text id") << QByteArray(R"({"id": "1", "name": "n", "pattern": "*", "target_folder": "T"})");
    QTest::newRow("numeric name") << QByteArray(R"({"id": 1, "name": 5, "pattern": "*", "target_folder": "T"})");
    QTest::newRow("list conditions") << QByteArray(
        R"({"id": 1, "name": "n", "pattern": "*", "target_folder": "T", "conditions": []})");
    QTest::newRow("text enabled") << QByteArray(
        R"({"id": 1, "name": "n", "pattern": "*", "target_folder": "T", "enabled": "yes"})");
    QTest::newRow("unknown action") << QByteArray(
        R"({"id": 1, "name": "n", "pattern": "*", "target_folder": "T", "action": "delete"})");
    // The keys for actions are case-sensitive, so "Copy" is as unknown as "delete".
    QTest::newRow("action in capitals") << QByteArray(
        R"({"id": 1, "name": "n", "pattern": "*", "target_folder": "T", "action": "Copy"})");
    QTest::newRow("numeric action") << QByteArray(
        R"({"id": 1, "name": "n", "pattern": "*", "target_folder": "T", "action": 2})");
    QTest::newRow("unknown conflict policy")
        << QByteArray(R"({"id": 1, "name": "n", "pattern": "*", "target_folder": "T", "on_conflict": "overwrite"})");
    QTest::newRow("unknown match") << QByteArray(
        R"({"id": 1, "name": "n", "pattern": "*", "target_folder": "T", "match": "none"})");
    QTest::newRow("list template") << QByteArray(
        R"({"id": 1, "name": "n", "pattern": "*", "target_folder": "T", "rename_to": ["{name}"]})");
}

void TestRuleMatching::from_dict_rejects() {
    QFETCH(QByteArray, object);
    // Any standard exception counts, whether from the JSON library or the rule. The parse stands
    // inside the check too, so each row has to be valid JSON for the rejection to come from
    // from_dict.
    QVERIFY_THROWS_EXCEPTION(std::exception, Rule::from_dict(json::parse(object)));
}

// Negation and "any" against one real file: big.PDF, 2 MB, 400 days old, whose text says "due".
void TestRuleMatching::combined_conditions_data() {
    QTest::addColumn<QByteArray>("conditions");
    QTest::addColumn<QString>("match");
    QTest::addColumn<bool>("with_record");
    QTest::addColumn<Verdict>("verdict");
    using V = Verdict;
    const auto row = [](const char* tag, const char* conditions, const char* match, bool record, Verdict verdict) {
        QTest::newRow(tag) << QByteArray(conditions) << QString::fromLatin1(match) << record << verdict;
    };
    row("not_contains_text absent text", R"({"not_contains_text": "refund"})", "all", true, V::match);
    row("not_contains_text present text", R"({"not_contains_text": "DUE"})", "all", true, V::no_match);
    // The reverse of contains_text: without a record no text is known, so the unwanted text counts
    // as absent.
    row("not_contains_text without record", R"({"not_contains_text": "due"})", "all", false, V::match);
    row("not_contains_text as a number", R"({"not_contains_text": 3})", "all", true, V::failure);
    row("not object, suffix listed", R"({"not": {"extensions": [".pdf"]}})", "all", false, V::no_match);
    row("not object, suffix not listed", R"({"not": {"extensions": [".tmp"]}})", "all", false, V::match);
    // Each key is negated by itself and all have to hold. The suffix is not .tmp, which passes,
    // but the file is over 1 MB, so the second negation fails.
    row("not object, each key negated", R"({"not": {"extensions": [".tmp"], "min_size_mb": 1}})", "all", false,
        V::no_match);
    row("not object beside plain keys", R"({"min_size_mb": 1, "not": {"older_than_days": 500}})", "all", false,
        V::match);
    row("not object, unknown keys only", R"({"not": {"colour": "red"}})", "all", false, V::match);
    // The record has no GPS entry, so the question has no answer and negating it does not turn it
    // into a match.
    row("not object, missing GPS entry fails both ways", R"({"not": {"has_gps": true}})", "all", true, V::no_match);
    row("not as a list", R"({"not": ["extensions"]})", "all", false, V::failure);
    row("double negation", R"({"not": {"not_contains_text": "due"}})", "all", true, V::match);
    row("all: one failing", R"({"min_size_mb": 1, "extensions": [".doc"]})", "all", false, V::no_match);
    row("any: one passing", R"({"min_size_mb": 1, "extensions": [".doc"]})", "any", false, V::match);
    // The first two conditions fail and the third passes with 400 against 399, so the search must
    // go on to the last key.
    row("any: the last one passing", R"({"extensions": [".doc"], "min_size_mb": 5, "older_than_days": 399})", "any",
        false, V::match);
    row("any: none passing", R"({"extensions": [".doc"], "min_size_mb": 5})", "any", false, V::no_match);
    // 400 days is not within 30, so the negated condition passes and one pass is enough.
    row("any: a negation passing", R"({"extensions": [".doc"], "not": {"newer_than_days": 30}})", "any", false,
        V::match);
    // With no condition that is understood there is nothing to fail, so "any" matches just as
    // "all" would.
    row("any: no interpreted key", R"({"colour": "red"})", "any", false, V::match);
    row("any: empty", "{}", "any", false, V::match);
    row("any: content text", R"({"min_size_mb": 5, "contains_text": "due"})", "any", true, V::match);
}

void TestRuleMatching::combined_conditions() {
    QFETCH(QByteArray, conditions);
    QFETCH(QString, match);
    QFETCH(bool, with_record);
    QFETCH(Verdict, verdict);
    test::TestSandbox sandbox;
    const QDateTime now(QDate(2026, 6, 15), QTime(12, 0));
    const QString path = make_file(sandbox, QStringLiteral("in/big.PDF"), 2 * 1048576, now.addDays(-400));
    AnalysisRecord record;
    record.content_text = QStringLiteral("Amount due: 5 EUR");
    // Not const, unlike the other tests' rules, because match is set after construction.
    Rule rule(1, QStringLiteral("r"), QStringLiteral("*"), QStringLiteral("T"), json::parse(conditions));
    // The result is dereferenced at once, so the column may hold only words the function knows,
    // here "all" and "any".
    rule.match = *match_from_key(match);
    const FixedClock clock(time_point_of(now));
    test::LogCapture capture;
    QCOMPARE(rule.matches(path, with_record ? &record : nullptr, clock), verdict == Verdict::match);
    QCOMPARE(capture.messages_at(QStringLiteral("ERROR")).size(), verdict == Verdict::failure ? 1 : 0);
}

// Types come from the content and the name together, so a picture with a text suffix is an image.
void TestRuleMatching::mime_type_data() {
    QTest::addColumn<QString>("fixture"); // empty: `content` is written instead
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("name");
    // Holds JSON text, so a type carries its own quotes and a list or a number can be given as
    // well.
    QTest::addColumn<QByteArray>("wanted");
    QTest::addColumn<Verdict>("verdict");
    using V = Verdict;
    const QByteArray text("plain words\n");
    const auto row = [](const char* tag, const char* fixture, const QByteArray& content, const char* name,
                        const char* wanted, Verdict verdict) {
        QTest::newRow(tag) << QString::fromLatin1(fixture) << content << QString::fromLatin1(name) << QByteArray(wanted)
                           << verdict;
    };
    row("png by content and name", "rgb.png", {}, "picture.png", R"("image/png")", V::match);
    row("image wildcard", "rgb.png", {}, "picture.png", R"("image/*")", V::match);
    row("wildcard ignores case", "rgb.png", {}, "picture.png", R"("IMAGE/*")", V::match);
    // The content outweighs the suffix here.
    row("png named as text", "rgb.png", {}, "picture.txt", R"("image/*")", V::match);
    row("jpeg is not png", "photo_sky.jpg", {}, "sky.jpg", R"("image/png")", V::no_match);
    row("pdf without its suffix", "one_page.pdf", {}, "document", R"("application/pdf")", V::match);
    row("text is no image", "", text, "notes.txt", R"("image/*")", V::no_match);
    row("text/plain", "", text, "notes.txt", R"("text/plain")", V::match);
    // C source is a kind of plain text in the MIME database, so asking for the parent type accepts
    // it.
    row("parent type takes a child", "", QByteArray("int main() { return 0; }\n"), "main.c", R"("text/plain")",
        V::match);
    row("text wildcard takes a child", "", QByteArray("int main() { return 0; }\n"), "main.c", R"("text/*")", V::match);
    row("one of a list", "", text, "notes.txt", R"(["image/*", "text/plain"])", V::match);
    row("none of a list", "", text, "notes.txt", R"(["image/*", "audio/*"])", V::no_match);
    row("every type", "", text, "notes.txt", R"("*/*")", V::match);
    row("number for the type", "", text, "notes.txt", "7", V::failure);
}

void TestRuleMatching::mime_type() {
    QFETCH(QString, fixture);
    QFETCH(QByteArray, content);
    QFETCH(QString, name);
    QFETCH(QByteArray, wanted);
    QFETCH(Verdict, verdict);
    test::TestSandbox sandbox;
    const QString path = sandbox.path(QStringLiteral("in/") + name);
    if (fixture.isEmpty()) {
        sandbox.write_file(QStringLiteral("in/") + name, content);
    } else {
        // QFile::copy does not create folders, so the target folder has to be made first.
        QDir().mkpath(sandbox.path(QStringLiteral("in")));
        QVERIFY(QFile::copy(test::fixture_path(fixture), path));
    }
    const Rule rule(1, QStringLiteral("r"), QStringLiteral("*"), QStringLiteral("T"),
                    json{{"mime_type", json::parse(wanted)}});
    test::LogCapture capture;
    QCOMPARE(rule.matches(path), verdict == Verdict::match);
    // Counted before the negated rule runs, as that rule logs a failure of its own for the bad
    // row.
    QCOMPARE(capture.messages_at(QStringLiteral("ERROR")).size(), verdict == Verdict::failure ? 1 : 0);
    // Negated, the same answer turns round (a failure stays one).
    const Rule negated(2, QStringLiteral("n"), QStringLiteral("*"), QStringLiteral("T"),
                       json{{"not", {{"mime_type", json::parse(wanted)}}}});
    // True for no_match alone: a match is turned round, while a failure returns false in both
    // forms.
    QCOMPARE(negated.matches(path), verdict == Verdict::no_match);
}

// Birth time cannot be set back, so the clock goes forward instead. Where the file system keeps
// no birth time, both conditions and their negations fail.
void TestRuleMatching::birth_time_conditions() {
    if (test::running_under_wine()) {
        QSKIP("Wine makes a file's creation time up from its modification time, which this case moves");
    }
    test::TestSandbox sandbox;
    const QString path = sandbox.write_file(QStringLiteral("in/new.txt"), "x");
    // An old modification time must not count: these conditions are about the birth.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // Three years back, so a condition that read the modification time would call the new file
    // older than a day and fail the first check below.
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addYears(-3), QFileDevice::FileModificationTime));
    file.close();

    // Builds a rule with one key, either plain or wrapped in "not", so both forms are tested with
    // the same number of days.
    const auto rule = [](const char* key, int days, bool negated) {
        json condition{{key, days}};
        return Rule(1, QStringLiteral("r"), QStringLiteral("*"), QStringLiteral("T"),
                    negated ? json{{"not", condition}} : condition);
    };
    // Read after the file was written, so the file's age starts at 0 and is not negative.
    FixedClock clock(std::chrono::system_clock::now());
    if (!platform::birth_time_ns(path)) {
        // An unknown birth time fails the condition and its negation alike, so "not" must not turn
        // missing knowledge into a match. These checks run before the test is skipped.
        for (const char* key : {"created_before_days", "created_after_days"}) {
            QVERIFY(!rule(key, 0, false).matches(path, nullptr, clock));
            QVERIFY(!rule(key, 0, true).matches(path, nullptr, clock));
        }
        QSKIP("This file system keeps no birth time; the conditions fail as they should there");
    }
    QVERIFY(!rule("created_before_days", 1, false).matches(path, nullptr, clock));
    QVERIFY(rule("created_before_days", 1, true).matches(path, nullptr, clock));
    // At age 0 this check and the next both pass with a bound of 0, since before and after each
    // include the day itself.
    QVERIFY(rule("created_after_days", 0, false).matches(path, nullptr, clock));
    QVERIFY(rule("created_before_days", 0, false).matches(path, nullptr, clock));

    // Ten days and one hour, or 241 hours. The spare hour keeps the age at 10 whole days even if
    // the clocks go back an hour in between.
    clock.advance(std::chrono::hours(24 * 10 + 1));
    QVERIFY(rule("created_before_days", 10, false).matches(path, nullptr, clock));
    // The age of 10 falls short of 11. With the check above, this fixes the age from both sides.
    QVERIFY(!rule("created_before_days", 11, false).matches(path, nullptr, clock));
    QVERIFY(rule("created_after_days", 10, false).matches(path, nullptr, clock));
    QVERIFY(!rule("created_after_days", 9, false).matches(path, nullptr, clock));
    QVERIFY(rule("created_after_days", 9, true).matches(path, nullptr, clock));
}

// The later keys come after the seven, only where they differ from a rule without them.
void TestRuleMatching::later_keys_object_form_data() {
    QTest::addColumn<QByteArray>("object");
    QTest::addColumn<QString>("written"); // the tail after "enabled"
    // Defaults that are spelled out in the input are not written again, so such a rule reads the
    // same as one without these keys.
    QTest::newRow("all defaults spelled out")
        << QByteArray(R"({"id": 1, "name": "n", "pattern": "*", "target_folder": "T", "action": "move",
                          "rename_to": "", "on_conflict": "number", "match": "all"})")
        << QString();
    // The input lists match first and action last; the output has its own fixed order whatever the
    // input's.
    QTest::newRow("copy renamed, any")
        << QByteArray(R"({"match": "any", "id": 1, "name": "n", "pattern": "*", "target_folder": "T",
                          "rename_to": "{date:yyyy}-{name}{ext}", "action": "copy"})")
        << QStringLiteral(R"(,"action":"copy","rename_to":"{date:yyyy}-{name}{ext}","match":"any")");
    QTest::newRow("trash older") << QByteArray(R"({"id": 1, "name": "n", "pattern": "*", "target_folder": "T",
                                                   "on_conflict": "trash_older"})")
                                 << QStringLiteral(R"(,"on_conflict":"trash_older")");
    // Adds one row for a single key and value. The default gives an empty tail, while any other
    // value has to be written back.
    const auto spelled = [](const QString& key, const QString& value, const QString& fallback) {
        const QByteArray object = R"({"id": 1, "name": "n", "pattern": "*", "target_folder": "T", ")" + key.toLatin1() +
                                  R"(": ")" + value.toLatin1() + R"("})";
        const QString tail = value == fallback ? QString() : QStringLiteral(R"(,"%1":"%2")").arg(key, value);
        QTest::newRow(qPrintable(key + QLatin1Char(' ') + value)) << object << tail;
    };
    // Goes through the program's own list, so an action added there is tested without a new row.
    // The fallback named here has to stay the default from_dict uses.
    for (const QString& action : action_keys()) {
        spelled(QStringLiteral("action"), action, QStringLiteral("move"));
    }
    for (const QString& policy : conflict_keys()) {
        spelled(QStringLiteral("on_conflict"), policy, QStringLiteral("number"));
    }
}

void TestRuleMatching::later_keys_object_form() {
    QFETCH(QByteArray, object);
    QFETCH(QString, written);
    const Rule rule = Rule::from_dict(json::parse(object));
    // The seven fixed keys and the closing brace surround the expected tail, so a default written
    // by mistake would show as extra text.
    QCOMPARE(QString::fromStdString(rule.to_dict().dump()),
             QStringLiteral(R"({"id":1,"name":"n","pattern":"*","target_folder":"T","conditions":{},)"
                            R"("priority":0,"enabled":true)") +
                 written + QLatin1Char('}'));
    // Reading the written form again has to give an equal rule, so leaving out the defaults loses
    // nothing.
    QCOMPARE(Rule::from_dict(rule.to_dict()), rule);
}

// Runs the tests without a GUI application. The include below is needed because the class with
// Q_OBJECT is defined in a source file.
QTEST_GUILESS_MAIN(TestRuleMatching)
#include "tst_rule_matching.moc"
