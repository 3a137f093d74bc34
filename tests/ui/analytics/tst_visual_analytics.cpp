// SPDX-License-Identifier: LicenseRef-Proprietary
// The analytics dashboard over a real SQLite store: KPI cards, the charts (or the text
// rendering in the build without Qt Charts), the time range, the refresh sources and export.
#include "app/core/common/timestamps.h"
#include "app/core/database/database.h"
#include "app/ui/analytics/visual_analytics.h"
#include "app/ui/common/store_reads.h"
#include "tests/support/log_capture.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/test_sandbox.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QToolTip>
#include <QtTest>

#ifdef ORDIVANE_WITH_CHARTS
#include "app/ui/analytics/analytics_charts.h"

#include <QtCharts/QAreaSeries>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSet>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QHorizontalStackedBarSeries>
#include <QtCharts/QLegend>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QtCharts/QPieSeries>
#include <QtCharts/QPieSlice>
#include <QtCharts/QScatterSeries>
#endif

#include <chrono>
#include <memory>

using namespace ordivane;
using namespace std::chrono_literals;

namespace {

// Record sizes are in bytes while the dashboard shows one decimal in this unit: 3 * MiB / 2 plus
// two rows of MiB / 4 come to 2 * MiB and must read "2.0 MB".
constexpr qint64 MiB = 1048576;

// One update_statistics call made `days_ago` days before now.
struct Record {
    // Zero means today. The tests fill this struct by position, as in {0, "Errors", 0, 0, 0, 1},
    // so reordering the fields would silently change what the rows mean wherever the types still
    // fit.
    int days_ago = 0;
    QString category;
    qint64 files = 0;
    qint64 bytes = 0;
    qint64 duplicates = 0;
    qint64 errors = 0;
};
using Records = QList<Record>;

// A sandboxed store, a scripted dialog service and the dashboard over them.
// Waits until the dashboard shows the store's answers to everything asked of it so far.
bool settled(const ui::VisualAnalytics& view) {
    // A range change, a click, the timer and update_charts() only start a refresh, so a test that
    // reads labels without this wait may see the old figures. The wait keeps the event loop
    // running for up to 30 seconds and returns false on timeout, which is why callers wrap it in
    // QVERIFY.
    return QTest::qWaitFor([&] { return !view.refreshing(); }, 30000);
}

// Declaration order matters: members are built top down and destroyed bottom up. The database
// needs the sandbox's path, the service needs the database, and the view, which is handed the
// service, reads, dialogs and clock, goes before all of them.
struct Fixture {
    test::TestSandbox sandbox;
    Database database{sandbox.path(QStringLiteral("data/file_organizer.db"))};
    StoreService service{database};
    ui::StoreReads reads;
    test::ScriptedDialogs dialogs;
    // Stands still at the moment the fixture is built, until a test sets it. Rows are dated from
    // the system clock in record(), not from this one, so moving it does not move the recorded
    // days.
    FixedClock clock{std::chrono::system_clock::now()};
    // Empty until open(), so that the rows are in the store before the dashboard makes its first
    // refresh.
    std::unique_ptr<ui::VisualAnalytics> view;

    // When the last rows were recorded: their days count back from this one reading of the clock.
    std::chrono::system_clock::time_point recorded_at;

    // May be called again after open(). The view is not told about the new rows, so a test has to
    // trigger a refresh to see them. Rows of one category on one day add up: 1500 files and then
    // 500 more are shown as 2,000.
    void record(const Records& records) {
        recorded_at = std::chrono::system_clock::now();
        for (const Record& r : records) {
            // A second store on the same file whose clock stands `days_ago` days back writes
            // that day's row through the ordinary recording path.
            const FixedClock then(recorded_at - r.days_ago * 24h);
            // Lives for one loop pass and is declared after its clock, so each store is closed
            // before the clock it was given goes away and before the next row is written.
            Database past(database.db_path(), then);
            past.update_statistics(r.category, r.files, r.bytes, r.duplicates, r.errors);
        }
    }
    // Writes the rows, builds the view and waits for its first refresh, so a caller can read
    // figures at once. The reference stays valid until the fixture ends or open() is called again,
    // which replaces the view.
    ui::VisualAnalytics& open(const Records& records = {}) {
        record(records);
        view = std::make_unique<ui::VisualAnalytics>(service, reads, dialogs, nullptr, clock);
        view->resize(1200, 1600);
        // QVERIFY returns from the enclosing function without a value, so it cannot be used in a
        // function that returns a reference. qFatal ends the whole test program instead.
        if (!settled(*view))
            qFatal("the dashboard's first refresh did not come back");
        return *view;
    }
};

// The texts come in the order of the cards: files, storage, categories, files per day, for example
// "1,234", "2.0 MB", "2", "41.1/day".
QStringList card_values(const ui::VisualAnalytics& view) {
    QStringList values;
    for (const ui::StatCard* card : view.stat_cards())
        values << card->value_label()->text();
    return values;
}

#ifdef ORDIVANE_WITH_CHARTS
// Null covers both a missing series and one of another type. On the category chart, index 0 is the
// pie with the names and index 1 the ring with the percentages.
template <typename Series> Series* series_of(ui::ChartPanel* panel, int index = 0) {
    const QList<QAbstractSeries*> all = panel->chart()->series();
    return index < all.size() ? qobject_cast<Series*>(all.at(index)) : nullptr;
}

// "label=value" per slice.
QStringList slices(ui::ChartPanel* panel, int series = 0) {
    // A chart without the wanted pie gives an empty list, so a comparison fails with a readable
    // difference instead of a crash. Whole values print without decimals, so 4.0 becomes "4".
    QStringList out;
    if (auto* pie = series_of<QPieSeries>(panel, series))
        for (QPieSlice* slice : pie->slices())
            out << QStringLiteral("%1=%2").arg(slice->label()).arg(slice->value());
    return out;
}

// "name=value@colour" per bar, bottom bar first.
QStringList bars(ui::ChartPanel* panel) {
    // Each bar is a set of its own, which is what lets it have its own colour. Set i is read at
    // category i: the first bar is set 0 at position 0, the second is set 1 at position 1. A set's
    // values at other positions are not looked at.
    QStringList out;
    if (auto* series = series_of<QHorizontalStackedBarSeries>(panel)) {
        const QList<QBarSet*> sets = series->barSets();
        for (qsizetype i = 0; i < sets.size(); ++i)
            out << QStringLiteral("%1=%2@%3")
                       .arg(sets.at(i)->label())
                       .arg(sets.at(i)->at(i))
                       .arg(sets.at(i)->color().name());
    }
    return out;
}

// The time line is made of several series over the same dates. The scatter markers are the one
// read here, with x as the position of the day and y as its number of files. The result is empty
// when the chart has no markers.
QList<QPointF> timeline(ui::ChartPanel* panel) {
    for (QAbstractSeries* series : panel->chart()->series())
        if (auto* markers = qobject_cast<QScatterSeries*>(series))
            return markers->points();
    return {};
}
#endif

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// test it is named after, which then runs once per row. A Fixture is local to the test function,
// so every run that uses one starts with its own store and no rows carry over.
class TestVisualAnalytics final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the other tests; if it fails, Qt Test does not run them.
    void initTestCase();
    void kpis_and_states_data();
    void kpis_and_states();
    void range_filters_every_figure_data();
    void range_filters_every_figure();
    void refresh_button_and_timer_reread_the_store();
    void failed_refresh_keeps_what_was_shown();
    void failing_store_shows_zeros_and_empty_states();
    void export_writes_the_document();
    void export_cancelled_writes_nothing();
    void export_failure_is_only_logged();
#ifdef ORDIVANE_WITH_CHARTS
    void pie_wedges_follow_the_summary();
    void bars_sort_by_storage_keeping_ties();
    void many_categories_merge_with_tooltips();
    void timeline_ticks_data();
    void timeline_ticks();
    void a_dropped_timeline_takes_all_its_series();
#else
    void fallback_note_and_text();
#endif
};

void TestVisualAnalytics::initTestCase() {
    // The platform has to come from the environment, because QTEST_MAIN has already created the
    // application, and with it the platform plugin, by the time this runs.
    QVERIFY(qEnvironmentVariableIsSet("QT_QPA_PLATFORM"));
}

// Both builds share these rows. The build with charts checks empty_texts and ignores
// fallback_line; the text build does the reverse.
void TestVisualAnalytics::kpis_and_states_data() {
    QTest::addColumn<Records>("records");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QStringList>("cards");
    QTest::addColumn<QStringList>("empty_texts"); // category, storage, timeline; "" when drawn
    // One whole line of the text rendering. Its bar has 40 cells, scaled to the category with the
    // most files: 234 Documents against 1000 Images gives 9.36, so 9 cells are filled and 31 are
    // light.
    QTest::addColumn<QString>("fallback_line");

    // These three texts belong to the category, storage and timeline charts, in the order the
    // empty_texts column uses.
    const QString no_files = QStringLiteral("📁\n\nNo files organized yet\nStart monitoring to see data");
    const QString no_storage = QStringLiteral("💾\n\nNo storage data yet\nOrganize files to track usage");
    const QString no_activity = QStringLiteral("📈\n\nNo activity yet\nStart organizing to track progress");

    QTest::newRow("empty store") << Records{} << "No files organized yet" << QStringList{"0", "0.0 MB", "0", "0.0/day"}
                                 << QStringList{no_files, no_storage, no_activity} << "│  No data available";
    // The history began 400 days back: the speed divides by the range's 30 days, and the old
    // row is outside the range.
    QTest::newRow("1234 files") << Records{{0, "Images", 1000, 3 * MiB / 2},
                                           {20, "Documents", 200, MiB / 4},
                                           {2, "Documents", 34, MiB / 4},
                                           {400, "Documents", 900, MiB}}
                                << "📊 1,234 files  •  💾 2.0 MB  •  📁 2 categories"
                                << QStringList{"1,234", "2.0 MB", "2", "41.1/day"} << QStringList{"", "", ""}
                                << "│  Documents            │" + QString(9, QChar(0x2588)) +
                                       QString(31, QChar(0x2591)) + "│    234 files       0.5 MB";
    // The oldest row is 25 days back, which makes 26 days counting today, fewer than the range's
    // 30. The speed divides by the shorter span: 45 / 26 = 1.73, shown as 1.7, where 30 days would
    // have given 1.5.
    QTest::newRow("45 files over the 26 days recorded")
        << Records{{25, "Images", 40, 10 * MiB}, {1, "Duplicates", 5, MiB, 5}}
        << "📊 45 files  •  💾 11.0 MB  •  📁 2 categories" << QStringList{"45", "11.0 MB", "2", "1.7/day"}
        << QStringList{"", "", ""}
        << "│  Images               │" + QString(40, QChar(0x2588)) + "│     40 files      10.0 MB";
    // A category with errors but no files still counts as a category, yet all three charts stay in
    // their empty state. The largest file count is zero here, and the text bar must come out as 40
    // light cells.
    QTest::newRow("only errors") << Records{{0, "Errors", 0, 0, 0, 1}} << "📊 0 files  •  💾 0.0 MB  •  📁 1 category"
                                 << QStringList{"0", "0.0 MB", "1", "0.0/day"}
                                 << QStringList{no_files, no_storage, no_activity}
                                 << "│  Errors               │" + QString(40, QChar(0x2591)) +
                                        "│      0 files       0.0 MB";
}

void TestVisualAnalytics::kpis_and_states() {
    QFETCH(Records, records);
    QFETCH(QString, summary);
    QFETCH(QStringList, cards);
    QFETCH(QStringList, empty_texts);
    QFETCH(QString, fallback_line);
    Fixture f;
    ui::VisualAnalytics& view = f.open(records);

    QCOMPARE(view.summary_label()->text(), summary);
    QCOMPARE(card_values(view), cards);
    QStringList colours;
    for (const ui::StatCard* card : view.stat_cards())
        colours << card->color();
    // The extra parentheses keep the commas inside the braces from being taken as separators
    // between the macro's arguments.
    QCOMPARE(colours, (QStringList{"#0078d7", "#7fba00", "#ffb900", "#f25022"}));
#ifdef ORDIVANE_WITH_CHARTS
    QCOMPARE(view.stats_text(), nullptr);
    const QList<ui::ChartPanel*> panels{view.category_chart(), view.storage_chart(), view.timeline_chart()};
    for (qsizetype i = 0; i < panels.size(); ++i) {
        QCOMPARE(panels.at(i)->empty_text(), empty_texts.at(i));
        // An empty state has neither axes nor series; a drawn chart has series.
        QCOMPARE(panels.at(i)->chart()->series().isEmpty(), !empty_texts.at(i).isEmpty());
        if (!empty_texts.at(i).isEmpty())
            QVERIFY(panels.at(i)->chart()->axes().isEmpty());
    }
    Q_UNUSED(fallback_line);
#else
    // The text is split so that the expected line has to match a complete line, not just a part of
    // a longer one.
    const QStringList lines = view.stats_text()->toPlainText().split(QLatin1Char('\n'));
    QVERIFY2(lines.contains(fallback_line), qPrintable(view.stats_text()->toPlainText()));
    Q_UNUSED(empty_texts);
#endif
}

// The expected figures follow from the rows recorded in the test below. A row counts when its
// days_ago is smaller than the dates column, because today is the first day of a range. The wedges
// are listed with the most files first.
void TestVisualAnalytics::range_filters_every_figure_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QStringList>("cards");
    // The number of points the time line must have, one per day of the range.
    QTest::addColumn<int>("dates");
    QTest::addColumn<qint64>("files");
    QTest::addColumn<QStringList>("wedges");
    QTest::newRow("24 hours") << 0 << "Last 24 Hours" << QStringList{"4", "4.0 MB", "2", "4.0/day"} << 1 << qint64(4)
                              << QStringList{"Images=3", "Music=1"};
    // Today's 3 + 1 files, 2 from three days back and 4 from five days back make 10, and 10 / 7 =
    // 1.43 is shown as 1.4.
    QTest::newRow("7 days") << 1 << "Last 7 Days" << QStringList{"10", "7.0 MB", "3", "1.4/day"} << 7 << qint64(10)
                            << QStringList{"Images=5", "Documents=4", "Music=1"};
    QTest::newRow("30 days") << 2 << "Last 30 Days" << QStringList{"11", "8.0 MB", "3", "0.4/day"} << 30 << qint64(11)
                             << QStringList{"Images=6", "Documents=4", "Music=1"};
    QTest::newRow("90 days") << 3 << "Last 90 Days" << QStringList{"13", "9.0 MB", "3", "0.1/day"} << 90 << qint64(13)
                             << QStringList{"Images=6", "Documents=4", "Music=3"};
    // 14 files over 365 days is 0.04 a day, which rounds to the 0.0 shown.
    QTest::newRow("year") << 4 << "Last Year" << QStringList{"14", "14.0 MB", "4", "0.0/day"} << 365 << qint64(14)
                          << QStringList{"Images=6", "Documents=4", "Music=3", "Video=1"};
    // All Time starts its time line at the first recorded day, 5000 days back.
    QTest::newRow("all time") << 5 << "All Time" << QStringList{"21", "15.0 MB", "4", "0.0/day"} << 5001 << qint64(21)
                              << QStringList{"Images=13", "Documents=4", "Music=3", "Video=1"};
}

void TestVisualAnalytics::range_filters_every_figure() {
    QFETCH(int, index);
    QFETCH(QString, label);
    QFETCH(QStringList, cards);
    QFETCH(int, dates);
    QFETCH(qint64, files);
    QFETCH(QStringList, wedges);
    Fixture f;
    ui::VisualAnalytics& view = f.open({{0, "Images", 3, 3 * MiB},
                                        {0, "Music", 1, MiB},
                                        {3, "Images", 2, 2 * MiB},
                                        {5, "Documents", 4, MiB},
                                        {20, "Images", 1, MiB},
                                        {60, "Music", 2, MiB},
                                        {200, "Video", 1, 5 * MiB},
                                        {5000, "Images", 7, MiB}});
    // The range starts at index 2. In the "30 days" row the next line therefore changes nothing
    // and the combo box sends no signal, so the figures checked are those of the first refresh.
    QCOMPARE(view.time_range()->currentText(), QStringLiteral("Last 30 Days"));
    view.time_range()->setCurrentIndex(index);
    QVERIFY(settled(view));
    QCOMPARE(view.time_range()->currentText(), label);

    QCOMPARE(card_values(view), cards);
    // Built from the card texts, so the summary and the cards must agree. The singular is used for
    // exactly one category.
    QCOMPARE(view.summary_label()->text(),
             QStringLiteral("📊 %1 files  •  💾 %2  •  📁 %3 %4")
                 .arg(cards.at(0), cards.at(1), cards.at(2), cards.at(2) == u"1" ? "category" : "categories"));
#ifdef ORDIVANE_WITH_CHARTS
    QCOMPARE(slices(view.category_chart()), wedges);
    // Only the number of bars is compared, because bars are ordered by storage and wedges by
    // files. Over the last year Video has 1 file and is the last wedge, but its 5 MB make it the
    // second largest in storage.
    QCOMPARE(bars(view.storage_chart()).size(), wedges.size());
    const QList<QPointF> points = timeline(view.timeline_chart());
    QCOMPARE(points.size(), dates);
    qreal sum = 0;
    // Counted to prove that quiet days are drawn. With 30 dates, rows exist for today and for 3, 5
    // and 20 days back, so 30 - (1 + 2 + 1) = 26 days must be zero. Today's two rows share one
    // point.
    int zero_days = 0;
    for (qsizetype i = 0; i < points.size(); ++i) {
        // The x value is the day's position in the range, not a timestamp, so neighbouring points
        // are exactly 1 apart.
        QCOMPARE(points.at(i).x(), qreal(i));
        sum += points.at(i).y();
        zero_days += points.at(i).y() == 0 ? 1 : 0;
    }
    QCOMPARE(sum, qreal(files));
    // Every day of the range is a point; the days without files are zero.
    QCOMPARE(zero_days, dates - (1 + (dates >= 7 ? 2 : 0) + (dates >= 30 ? 1 : 0) + (dates >= 90 ? 1 : 0) +
                                 (dates >= 365 ? 1 : 0) + (dates > 365 ? 1 : 0)));
    // Dates ascend, so today's 4 files are the last point whatever the range.
    QCOMPARE(points.constLast().y(), qreal(4));
#else
    // The text build is checked for the name of the category with the most files, taken from the
    // part of "Images=3" before the equals sign.
    QVERIFY(view.stats_text()->toPlainText().contains(wedges.first().section(u'=', 0, 0)));
    Q_UNUSED(dates);
    Q_UNUSED(files);
#endif
}

void TestVisualAnalytics::refresh_button_and_timer_reread_the_store() {
    Fixture f;
    ui::VisualAnalytics& view = f.open();
    QCOMPARE(card_values(view).first(), QStringLiteral("0"));
    QCOMPARE(view.timer()->interval(), 30000);
    QVERIFY(view.timer()->isActive());
    QVERIFY(!view.timer()->isSingleShot());

    // Written behind the open dashboard's back, so the new figure can only come from the click
    // that follows.
    f.record({{0, "Images", 1500, MiB}});
    auto* refresh = view.findChild<QPushButton*>(QStringLiteral("refresh_button"));
    QVERIFY(refresh);
    QCOMPARE(refresh->text(), QStringLiteral("🔄 Refresh"));
    QTest::mouseClick(refresh, Qt::LeftButton);
    QVERIFY(settled(view));
    QCOMPARE(card_values(view).first(), QStringLiteral("1,500"));

    f.record({{0, "Images", 500, MiB}});
    // Fires the timer's signal at once instead of waiting 30 seconds. It goes by name through the
    // meta-object because QTimer::timeout is a private signal that other classes cannot emit
    // directly.
    QVERIFY(QMetaObject::invokeMethod(view.timer(), "timeout"));
    QVERIFY(settled(view));
    QCOMPARE(card_values(view).first(), QStringLiteral("2,000"));
    QCOMPARE(view.summary_label()->text(), QStringLiteral("📊 2,000 files  •  💾 2.0 MB  •  📁 1 category"));
#ifdef ORDIVANE_WITH_CHARTS
    QCOMPARE(slices(view.category_chart()), QStringList{"Images=2000"});
#else
    QVERIFY(view.stats_text()->toPlainText().contains(QStringLiteral("  2000 files       2.0 MB")));
#endif
}

void TestVisualAnalytics::failed_refresh_keeps_what_was_shown() {
    Fixture f;
    ui::VisualAnalytics& view = f.open({{0, "Images", 12, MiB}});
    const QString summary = view.summary_label()->text();
#ifdef ORDIVANE_WITH_CHARTS
    const QStringList pie = slices(view.category_chart());
    QCOMPARE(pie, QStringList{"Images=12"});
#else
    const QString text = view.stats_text()->toPlainText();
#endif
    // This row makes an unwanted success visible: had the refresh gone through, the file card
    // would read 42 instead of 12.
    f.record({{0, "Music", 30, MiB}});
    test::LogCapture log;
    // With no range selected the day count cannot be looked up; the refresh this triggers fails.
    view.time_range()->clear();
    QVERIFY(settled(view));

    const QStringList errors = log.messages_at(QStringLiteral("ERROR"));
    // Has to come before the checks below, because first() on an empty list is not allowed.
    QVERIFY(!errors.isEmpty());
    QVERIFY2(errors.first().startsWith(QStringLiteral("Chart update failed: ")), qPrintable(errors.first()));
    QVERIFY2(errors.first().contains(QLatin1Char('\n')), "the error line is followed by its trace");
    // The only row shown is from today, so the history is one day long and the speed is 12 / 1.
    QCOMPARE(card_values(view), (QStringList{"12", "1.0 MB", "1", "12.0/day"}));
    QCOMPARE(view.summary_label()->text(), summary);
#ifdef ORDIVANE_WITH_CHARTS
    QCOMPARE(slices(view.category_chart()), pie);
#else
    QCOMPARE(view.stats_text()->toPlainText(), text);
#endif
}

// Unlike a refresh that fails in the dashboard and keeps the old figures, a store that cannot be
// read logs its error and the dashboard shows the result as no data.
void TestVisualAnalytics::failing_store_shows_zeros_and_empty_states() {
    Fixture f;
    ui::VisualAnalytics& view = f.open({{0, "Images", 12, MiB}});
    QCOMPARE(card_values(view).first(), QStringLiteral("12"));
    {
        // Replaces the database with bytes that lack the header SQLite expects, so the next read
        // fails. The inner block closes the file, and thereby flushes it, before the refresh
        // starts.
        QFile file(f.database.db_path());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray(4096, 'x'));
    }
    test::LogCapture log;
    view.update_charts();
    QVERIFY(settled(view));
    QVERIFY(log.contains(QStringLiteral("Failed to get statistics")));
    QCOMPARE(card_values(view), (QStringList{"0", "0.0 MB", "0", "0.0/day"}));
    QCOMPARE(view.summary_label()->text(), QStringLiteral("No files organized yet"));
#ifdef ORDIVANE_WITH_CHARTS
    QCOMPARE(view.category_chart()->empty_text(),
             QStringLiteral("📁\n\nNo files organized yet\nStart monitoring to see data"));
    QCOMPARE(view.timeline_chart()->empty_text(),
             QStringLiteral("📈\n\nNo activity yet\nStart organizing to track progress"));
#else
    QVERIFY(view.stats_text()->toPlainText().contains(QStringLiteral("│  No data available")));
#endif
}

void TestVisualAnalytics::export_writes_the_document() {
    Fixture f;
    // This is local time, so the file name and export_date must show 05:06:07 in whatever time
    // zone the test runs.
    const QDateTime at(QDate(2026, 3, 4), QTime(5, 6, 7));
    f.clock.set(std::chrono::system_clock::time_point(std::chrono::milliseconds(at.toMSecsSinceEpoch())));
    // The rows cover a name outside ASCII, a duplicate count, and days on either side of the
    // 365-day limit of the exported statistics.
    ui::VisualAnalytics& view = f.open(
        {{0, "Fotos é", 2, 200, 0}, {0, "Duplicates", 1, 50, 1}, {300, "Music", 1, 10}, {400, "Archive", 9, 90}});
    // Two of the four rows lie outside this range. The export must name the range but still
    // contain data from beyond it.
    view.time_range()->setCurrentIndex(1);
    QVERIFY(settled(view));
    const QString path = f.sandbox.path(QStringLiteral("out/analytics.json"));
    // The folder has to exist first; export_failure_is_only_logged relies on an export into a
    // missing folder failing.
    QDir().mkpath(QFileInfo(path).path());
    // Queued before the click, because a save dialog that finds no queued path answers as
    // cancelled.
    f.dialogs.answer_path(path);
    auto* export_button = view.findChild<QPushButton*>(QStringLiteral("export_button"));
    QVERIFY(export_button);
    QCOMPARE(export_button->text(), QStringLiteral("📤 Export"));
    QTest::mouseClick(export_button, Qt::LeftButton);
    QVERIFY(settled(view));

    // One request for the file name and one for the closing message.
    QCOMPARE(f.dialogs.requests().size(), 2);
    const test::DialogRequest& ask = f.dialogs.requests().first();
    QCOMPARE(ask.kind, test::DialogRequest::Kind::save_file);
    QCOMPARE(ask.title, QStringLiteral("Export Analytics"));
    QCOMPARE(ask.text, QStringLiteral("analytics_20260304_050607.json"));
    QCOMPARE(ask.filter, QStringLiteral("JSON Files (*.json)"));
    const test::DialogRequest& done = f.dialogs.last();
    QCOMPARE(done.kind, test::DialogRequest::Kind::message);
    QCOMPARE(done.icon, QMessageBox::Information);
    QCOMPARE(done.title, QStringLiteral("Success"));
    QCOMPARE(done.text, QStringLiteral("Data exported to:\n") + path);

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The cast matters: where char is signed, the bytes of a raw é would be negative and would
    // pass the comparison with 0x80.
    for (const char c : bytes)
        QVERIFY2(static_cast<unsigned char>(c) < 0x80, "the export is plain ASCII");
    QVERIFY(bytes.contains("Fotos \\u00e9"));
    QVERIFY(bytes.startsWith("{\n  \"export_date\": \"2026-03-04T05:06:07\",\n  \"time_range\": \"Last 7 Days\","));
    // The ordered variant keeps the keys as they stand in the file. The plain json type would sort
    // them, and the order checks below would prove nothing.
    const auto document = nlohmann::ordered_json::parse(bytes.toStdString());
    QStringList keys;
    for (const auto& item : document.items())
        keys << QString::fromStdString(item.key());
    // Also protects the lookups that follow: the document is const, and operator[] with a key it
    // lacks is undefined there.
    QCOMPARE(keys, (QStringList{"export_date", "time_range", "summary", "statistics"}));

    // The summary spans all time: Archive, last recorded 400 days back, is included and comes
    // first with its 9 files.
    QCOMPARE(document["summary"].size(), 4u);
    QCOMPARE(document["summary"][0].dump(),
             std::string(R"({"category":"Archive","total_files":9,"total_size":90,"total_duplicates":0})"));
    // 365 days whatever the range: the row 300 days back is in, the one 400 days back is not.
    const auto& statistics = document["statistics"];
    QCOMPARE(statistics.size(), 3u);
    QStringList categories;
    for (const auto& row : statistics) {
        QStringList columns;
        for (const auto& item : row.items())
            columns << QString::fromStdString(item.key());
        QCOMPARE(columns, (QStringList{"id", "date", "category", "files_processed", "total_size", "duplicates_found",
                                       "errors_count"}));
        categories << QString::fromStdString(row["category"].get<std::string>());
    }
    // Fotos é was recorded before Duplicates but is expected after it, so the rows do not simply
    // come in the order of recording.
    QCOMPARE(categories, (QStringList{"Duplicates", QStringLiteral("Fotos é"), "Music"}));
    QCOMPARE(statistics[0]["duplicates_found"].get<int>(), 1);
}

void TestVisualAnalytics::export_cancelled_writes_nothing() {
    Fixture f;
    ui::VisualAnalytics& view = f.open({{0, "Images", 1, 1}});
    // Taken after open(), so the store's own files are already in the list. It covers the top
    // level of the sandbox and does not descend into folders.
    const QStringList before = QDir(f.sandbox.root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    test::LogCapture log;
    view.export_data(); // no path queued: the dialog answers cancel
    QVERIFY(settled(view));
    // The single request is the file dialog itself: a cancelled export neither reports success nor
    // logs an error.
    QCOMPARE(f.dialogs.requests().size(), 1);
    QCOMPARE(f.dialogs.messages().size(), 0);
    QCOMPARE(QDir(f.sandbox.root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    QVERIFY(QDir(f.sandbox.work_dir()).entryList(QDir::Files).isEmpty());
    QVERIFY(log.messages_at(QStringLiteral("ERROR")).isEmpty());
}

void TestVisualAnalytics::export_failure_is_only_logged() {
    Fixture f;
    ui::VisualAnalytics& view = f.open({{0, "Images", 1, 1}});
    const QString path = f.sandbox.path(QStringLiteral("missing/folder/analytics.json"));
    f.dialogs.answer_path(path);
    test::LogCapture log;
    view.export_data();
    QVERIFY(settled(view));
    // A failed export shows no message box at all, so the log line checked below is the only sign
    // of it in this test.
    QCOMPARE(f.dialogs.messages().size(), 0);
    QVERIFY(!QFile::exists(path));
    const QStringList errors = log.messages_at(QStringLiteral("ERROR"));
    QVERIFY(!errors.isEmpty());
    QVERIFY2(errors.first().startsWith(QStringLiteral("Export failed: ")), qPrintable(errors.first()));
}

#ifdef ORDIVANE_WITH_CHARTS
void TestVisualAnalytics::pie_wedges_follow_the_summary() {
    Fixture f;
    ui::VisualAnalytics& view =
        f.open({{0, "Images", 4, MiB}, {1, "Music", 2, MiB}, {2, "Video", 1, MiB}, {0, "Errors", 0, 0, 0, 2}});
    ui::ChartPanel* panel = view.category_chart();
    QCOMPARE(panel->empty_text(), QString());
    QCOMPARE(slices(panel, 0), (QStringList{"Images=4", "Music=2", "Video=1", "Errors=0"}));
    // The ring repeats the pie's values, so both are divided at the same angles, and its labels
    // give the shares: of 7 files, 4 are 57.1 %, 2 are 28.6 % and 1 is 14.3 %.
    QCOMPARE(slices(panel, 1), (QStringList{"57.1%=4", "28.6%=2", "14.3%=1", "0.0%=0"}));
    auto* pie = series_of<QPieSeries>(panel, 0);
    // From 12 o'clock, counter-clockwise.
    QCOMPARE(pie->pieStartAngle(), 0.0);
    // Qt measures pie angles clockwise from 12 o'clock, so the negative end angle is what turns
    // the direction round.
    QCOMPARE(pie->pieEndAngle(), -360.0);
    const QStringList palette{"#0078d7", "#00a2e8", "#7fba00", "#ffb900"};
    for (qsizetype i = 0; i < pie->count(); ++i) {
        QPieSlice* slice = pie->slices().at(i);
        QCOMPARE(slice->brush().color().name(), palette.at(i));
        QCOMPARE(slice->pen().color().name(), QStringLiteral("#1e1e1e"));
        QCOMPARE(slice->pen().widthF(), 2.0);
        QCOMPARE(slice->labelPosition(), QPieSlice::LabelOutside);
        QCOMPARE(slice->labelColor(), QColor(Qt::white));
        QVERIFY(slice->labelFont().bold());
        QCOMPARE(slice->labelFont().pointSize(), 12);
        // The "Errors" wedge has no area, so neither of its labels is drawn.
        QCOMPARE(slice->isLabelVisible(), i < 3);
        QCOMPARE(series_of<QPieSeries>(panel, 1)->slices().at(i)->isLabelVisible(), i < 3);
    }
    // Both sizes are relative to the space the chart has, so the ring starts at a fifth of the
    // pie's size however large the window is.
    QCOMPARE(series_of<QPieSeries>(panel, 1)->holeSize(), pie->pieSize() * 0.2);

    // Wedges of 5 % or less carry no label on the pie; the legend beside it names every wedge.
    f.record({{0, "Images", 96, MiB}, {0, "Tiny", 3, MiB}});
    view.update_charts();
    QVERIFY(settled(view));
    // The refresh has replaced the charts, so series are looked up again from here on. The pie
    // pointer from above belongs to the earlier chart and must not be used any more.
    panel = view.category_chart();
    QCOMPARE(slices(panel, 0), (QStringList{"Images=100", "Tiny=3", "Music=2", "Video=1", "Errors=0"}));
    QList<bool> labelled;
    for (QPieSlice* slice : series_of<QPieSeries>(panel, 0)->slices())
        labelled << slice->isLabelVisible();
    // Now there are 106 files: Images has 94.3 %, while Tiny with 3 files has 2.8 % and falls
    // below the limit for a label.
    QCOMPARE(labelled, (QList<bool>{true, false, false, false, false}));
    QCOMPARE(series_of<QPieSeries>(panel, 1)->slices().at(1)->isLabelVisible(), false);
    QLegend* legend = panel->chart()->legend();
    QVERIFY(legend->isVisible());
    QCOMPARE(legend->alignment(), Qt::AlignRight);
    // The legend has markers for the slices of both pie series. Skipping the hidden ones must
    // leave each name once, without the ring's percentages.
    QStringList named;
    for (QLegendMarker* marker : legend->markers())
        if (marker->isVisible())
            named << marker->label();
    QCOMPARE(named, (QStringList{"Images", "Tiny", "Music", "Video", "Errors"}));
}

void TestVisualAnalytics::bars_sort_by_storage_keeping_ties() {
    Fixture f;
    // Summary order (most files first): Alpha, Beta, Gamma, Delta; Beta and Delta tie at 5 MB,
    // Alpha and Gamma at 2 MB.
    ui::VisualAnalytics& view = f.open(
        {{0, "Alpha", 10, 2 * MiB}, {0, "Beta", 8, 5 * MiB}, {0, "Gamma", 5, 2 * MiB}, {0, "Delta", 1, 5 * MiB}});
    ui::ChartPanel* panel = view.storage_chart();
    // Equal sizes keep their summary order, so Beta stays ahead of Delta and Alpha ahead of Gamma;
    // an unstable sort could swap them. Colours follow the bar's position, not the category's
    // place in the summary.
    QCOMPARE(bars(panel), (QStringList{"Beta=5@#0078d7", "Delta=5@#00a2e8", "Alpha=2@#7fba00", "Gamma=2@#ffb900"}));
    auto* series = series_of<QHorizontalStackedBarSeries>(panel);
    QCOMPARE(series->barWidth(), 0.6);
    QBarCategoryAxis* names = nullptr;
    for (QAbstractAxis* axis : panel->chart()->axes(Qt::Vertical))
        names = qobject_cast<QBarCategoryAxis*>(axis);
    QVERIFY(names);
    QCOMPARE(names->categories(), (QStringList{"Beta", "Delta", "Alpha", "Gamma"}));
    QCOMPARE(panel->chart()->axes(Qt::Horizontal).first()->titleText(), QStringLiteral("Storage (MB)"));
    // The figures beside the bars are plain text items placed on the chart, not part of the
    // series. QGraphicsSimpleTextItem is not a QObject, hence dynamic_cast instead of
    // qobject_cast.
    QStringList value_labels;
    for (QGraphicsItem* item : panel->chart()->childItems())
        if (auto* text = dynamic_cast<QGraphicsSimpleTextItem*>(item))
            value_labels << text->text();
    QCOMPARE(value_labels, (QStringList{"5.0 MB", "5.0 MB", "2.0 MB", "2.0 MB"}));
}

void TestVisualAnalytics::many_categories_merge_with_tooltips() {
    Fixture f;
    Records records;
    // Files fall from 99 to 83 while storage rises from 1 to 17 MB, so the two charts rank the
    // categories in opposite order and each merges a different set into "Other". The numbers are
    // padded to two digits.
    for (int i = 1; i <= 17; ++i) {
        records.append(
            {0, QStringLiteral("Category number %1 of the archive").arg(i, 2, 10, QLatin1Char('0')), 100 - i, i * MiB});
    }
    ui::VisualAnalytics& view = f.open(records);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    auto* pie = series_of<QPieSeries>(view.category_chart(), 0);
    QVERIFY(pie);
    // The eight largest categories keep their own wedge and the remaining nine are merged into
    // one, which gives 9.
    QCOMPARE(pie->count(), 9);
    // Above 5 % a wedge is labelled on the pie; the legend beside it holds every name.
    QCOMPARE(pie->slices().first()->label(), QStringLiteral("Category number 0…"));
    // The eight largest hold 6.4 % down to 5.9 % of the files, the rest half of them.
    for (QPieSlice* slice : pie->slices())
        QVERIFY2(slice->isLabelVisible(), qPrintable(slice->label()));
    QCOMPARE(pie->slices().last()->label(), QStringLiteral("Other (9)"));
    int legend_entries = 0;
    for (QLegendMarker* marker : view.category_chart()->chart()->legend()->markers())
        legend_entries += marker->isVisible() ? 1 : 0;
    QCOMPARE(legend_entries, 9);
    QBarCategoryAxis* names = nullptr;
    for (QAbstractAxis* axis : view.storage_chart()->chart()->axes(Qt::Vertical))
        names = qobject_cast<QBarCategoryAxis*>(axis);
    QVERIFY(names);
    QCOMPARE(names->count(), 9);
    QCOMPARE(names->categories().first(), QStringLiteral("Category number 1…"));
    // Numbers 17 and 16 would both be cut to "Category number 1…", but a category axis holds each
    // name once. The second one therefore keeps its full name, as otherwise a bar would lose its
    // label.
    QCOMPARE(names->categories().at(1), QStringLiteral("Category number 16 of the archive"));
    QCOMPARE(names->categories().last(), QStringLiteral("Other (9)"));

    // Hovering a wedge (the share ring lies on top) or a bar shows its full name and figures.
    auto* ring = series_of<QPieSeries>(view.category_chart(), 1);
    // Emits the signal directly, so the test does not depend on where the wedge lies on screen.
    // The expected share is 99 of 1547 files, or 6.4 %.
    Q_EMIT ring->slices().first()->hovered(true);
    QTRY_COMPARE(QToolTip::text(), QStringLiteral("Category number 01 of the archive: 99 files (6.4%)"));
    Q_EMIT ring->slices().first()->hovered(false);
    auto* series = series_of<QHorizontalStackedBarSeries>(view.storage_chart());
    // "Other" is the ninth bar, so it is both category 8 and set 8. It merges the nine smallest
    // sizes, 1 + 2 + ... + 9 = 45 MB, and its tooltip lists them from the largest down.
    Q_EMIT series->hovered(true, 8, series->barSets().at(8));
    QTRY_VERIFY(
        QToolTip::text().startsWith(QStringLiteral("Other (9): 45.0 MB\nCategory number 09 of the archive: 9.0 MB\n")));
    QVERIFY(QToolTip::text().endsWith(QStringLiteral("\nCategory number 01 of the archive: 1.0 MB")));
}

void TestVisualAnalytics::timeline_ticks_data() {
    QTest::addColumn<int>("dates");
    QTest::addColumn<int>("step");
    // With step 1 all nine dates get a label. With 25 dates and step 2 the labels sit at 0, 2, ...
    // 24, which makes 13 and still includes both the first and the last day.
    QTest::newRow("9 dates") << 9 << 1;
    QTest::newRow("25 dates") << 25 << 2;
}

void TestVisualAnalytics::timeline_ticks() {
    QFETCH(int, dates);
    QFETCH(int, step);
    Fixture f;
    Records records;
    // Each day gets a different number of files, so a point's height tells which day it stands for
    // and a reversed time line would be noticed.
    for (int day = 0; day < dates; ++day)
        records.append({day, "Images", day + 1, MiB});
    ui::VisualAnalytics& view = f.open(records);
    // All Time: the time line runs from the first recorded day, so it holds exactly those dates.
    view.time_range()->setCurrentIndex(5);
    QVERIFY(settled(view));
    ui::ChartPanel* panel = view.timeline_chart();
    const QList<QPointF> points = timeline(panel);
    QCOMPARE(points.size(), dates);
    // Oldest first: the row written dates-1 days back (dates files) is at position 0.
    QCOMPARE(points.first().y(), qreal(dates));
    QCOMPARE(points.last().y(), qreal(1));

    QCategoryAxis* x_axis = nullptr;
    for (QAbstractAxis* axis : panel->chart()->axes(Qt::Horizontal))
        x_axis = qobject_cast<QCategoryAxis*>(axis);
    QVERIFY(x_axis);
    QCOMPARE(x_axis->titleText(), QStringLiteral("Date"));
    QCOMPARE(x_axis->labelsAngle(), -45);
    // With 25 dates, position 0 is 24 days before the recording's day and position 24 is that day
    // itself.
    QStringList expected;
    QList<qreal> positions;
    for (int at = 0; at < dates; at += step) {
        // Counted from the recording's day, so a run across midnight agrees too.
        expected
            << QDate::fromString(iso_date(f.recorded_at), Qt::ISODate).addDays(at - dates + 1).toString(Qt::ISODate);
        positions << at;
    }
    QCOMPARE(x_axis->categoriesLabels(), expected);
    // A category axis ties each label to the end of its interval, so the end value has to equal
    // the position of the day it names.
    QList<qreal> ends;
    for (const QString& label : x_axis->categoriesLabels())
        ends << x_axis->endValue(label);
    QCOMPARE(ends, positions);

    // Laid out at a usual size, every date is shown whole.
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // The plot area has no width until the chart is laid out, and whether labels were cut is known
    // only after that.
    QTRY_VERIFY(panel->chart()->plotArea().width() > 0);
    QVERIFY(!x_axis->labelsTruncated());
}

void TestVisualAnalytics::a_dropped_timeline_takes_all_its_series() {
    // The dashboard replaces its charts on every refresh, so a series the old chart left
    // behind would pile up once per refresh.
    QChart* chart = ui::build_timeline_chart({{QStringLiteral("2026-01-01"), 2}, {QStringLiteral("2026-01-02"), 5}});
    // A QPointer turns null when its object is destroyed, so it can be checked after the chart is
    // gone; a plain pointer would dangle.
    QList<QPointer<QObject>> series;
    QAreaSeries* area = nullptr;
    for (QAbstractSeries* s : chart->series()) {
        series << s;
        if (auto* a = qobject_cast<QAreaSeries*>(s))
            area = a;
    }
    QVERIFY(area);
    QVERIFY(area->lowerSeries());
    QCOMPARE(area->lowerSeries()->points().size(), 2);
    // The two edge lines of the area are added by hand because the loop sees only what
    // chart->series() lists. An entry that appears twice does no harm.
    series << area->upperSeries() << area->lowerSeries();
    // The chart was not put into a view, so the test owns it and deletes it itself.
    delete chart;
    for (const QPointer<QObject>& s : series)
        QVERIFY(s.isNull());
}
#else
void TestVisualAnalytics::fallback_note_and_text() {
    Fixture f;
    ui::VisualAnalytics& view = f.open({{0, "Images", 3, MiB}});
    auto* note = view.findChild<QLabel*>(QStringLiteral("charts_note"));
    QVERIFY(note);
    QVERIFY(note->text().startsWith(QStringLiteral("💡")));
    QVERIFY(note->text().endsWith(QStringLiteral("Showing text-based statistics below:")));
    QVERIFY(note->wordWrap());
    QTextEdit* text = view.stats_text();
    QVERIFY(text);
    QVERIFY(text->isReadOnly());
    QCOMPARE(text->font().pointSize(), 10);
    QVERIFY(text->minimumHeight() >= 400);
    QVERIFY(text->toPlainText().startsWith(QStringLiteral("╔")));
    // Images is the only category and therefore also the largest, so its 3 files fill all 40 cells
    // of the bar.
    QVERIFY(text->toPlainText().contains("│  Images               │" + QString(40, QChar(0x2588)) +
                                         "│      3 files       1.0 MB"));
}
#endif

// Creates the QApplication that widgets need and runs the test slots. The .moc file is included
// after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestVisualAnalytics)
#include "tst_visual_analytics.moc"
