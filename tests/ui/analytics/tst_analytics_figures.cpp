// SPDX-License-Identifier: LicenseRef-Proprietary
// The dashboard's pure decisions: KPI texts, chart data, the timeline's ticks and the text
// rendering shown without Qt Charts. Built and run with and without charts.
#include "app/ui/analytics/analytics_figures.h"

#include <QtTest>

using namespace ordivane;
using namespace ordivane::ui;

using Summary = QList<CategorySummaryRow>;

namespace {

// Checks the figures behind the analytics dashboard by feeding small hand-made rows to plain
// functions and comparing the returned texts, numbers and orders. Statistics rows are first
// narrowed to a range of days and summed per category; those summaries then feed the KPI texts,
// pie wedges, storage bars and text rendering, while the timeline works from the rows themselves.
// Dates are passed in as a fixed "today", so results do not depend on the clock. The block-drawing
// helpers build the expected text frame independently of the code under test.
constexpr qint64 MiB = 1048576;

QString cells(QChar cell, int count) {
    return QString(count, cell);
}
QString full(int count) {
    // The filled part of a bar; light() below gives the unfilled rest, and the two together make
    // 40 cells in each expected row.
    return cells(QChar(0x2588), count);
}
QString light(int count) {
    return cells(QChar(0x2591), count);
}

// The frame of the text rendering around its rows.
QString framed(const QStringList& rows) {
    // Each border line comes to 80 cells: a corner, 78 cells and a corner, or for the category
    // heading 21 characters, 58 dashes and a corner. Rows are put in as given, without a right
    // edge.
    QStringList lines;
    lines << QStringLiteral("╔") + cells(QChar(0x2550), 78) + QStringLiteral("╗");
    lines << QStringLiteral("║                         📊 STATISTICS SUMMARY                                ║");
    lines << QStringLiteral("╚") + cells(QChar(0x2550), 78) + QStringLiteral("╝");
    lines << QString();
    lines << QStringLiteral("┌─ FILES BY CATEGORY ") + cells(QChar(0x2500), 58) + QStringLiteral("┐");
    lines << rows;
    lines << QStringLiteral("└") + cells(QChar(0x2500), 78) + QStringLiteral("┘");
    return lines.join(QLatin1Char('\n'));
}

} // namespace

// Qt Test runs the private slots as test cases. A slot ending in _data is not a case itself: it
// fills the table for the slot of the same name, which then runs once per row.
class TestAnalyticsFigures final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void time_ranges_in_order();
    void thousands_grouping_data();
    void thousands_grouping();
    void kpi_texts_data();
    void kpi_texts();
    void range_selects_and_sums_rows();
    void covered_days_data();
    void covered_days();
    void pie_wedges_keep_summary_order_with_shares();
    void storage_bars_sort_by_size_keeping_ties();
    void many_categories_stay_readable_data();
    void many_categories_stay_readable();
    void timeline_sums_per_date_ascending();
    void timeline_fills_days_without_files();
    void tick_rule_data();
    void tick_rule();
    void text_rendering_data();
    void text_rendering();
    void text_rendering_header_is_80_cells_wide();
};

void TestAnalyticsFigures::time_ranges_in_order() {
    QStringList labels;
    QList<int> days;
    for (const TimeRange& range : time_ranges()) {
        labels << range.label;
        days << range.days;
    }
    QCOMPARE(labels,
             (QStringList{"Last 24 Hours", "Last 7 Days", "Last 30 Days", "Last 90 Days", "Last Year", "All Time"}));
    // "All Time" is an ordinary range of 10000 days rather than a special value, so the same day
    // arithmetic serves it as the others.
    QCOMPARE(days, (QList<int>{1, 7, 30, 90, 365, 10000}));
    // The initial index is tied to the list's order: inserting a range before "Last 30 Days" means
    // moving the index too.
    QCOMPARE(labels.at(initial_time_range_index), QStringLiteral("Last 30 Days"));
    QCOMPARE(palette_color(0), QStringLiteral("#0078d7"));
    QCOMPARE(palette_color(7), QStringLiteral("#00bcf2"));
    QCOMPARE(palette_color(9), QStringLiteral("#00a2e8"));
}

void TestAnalyticsFigures::thousands_grouping_data() {
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << qint64(0) << "0";
    QTest::newRow("three digits") << qint64(999) << "999";
    QTest::newRow("four digits") << qint64(1000) << "1,000";
    QTest::newRow("1234") << qint64(1234) << "1,234";
    QTest::newRow("millions") << qint64(1234567) << "1,234,567";
    // The minus sign must not count as a digit when the commas are placed.
    QTest::newRow("negative") << qint64(-1234) << "-1,234";
    // The smallest qint64 has no positive counterpart in the type, so code that negates the value
    // before grouping its digits would overflow here.
    QTest::newRow("smallest") << std::numeric_limits<qint64>::min() << "-9,223,372,036,854,775,808";
}

void TestAnalyticsFigures::thousands_grouping() {
    QFETCH(qint64, value);
    QFETCH(QString, text);
    QCOMPARE(group_thousands(value), text);
}

void TestAnalyticsFigures::kpi_texts_data() {
    QTest::addColumn<Summary>("summary");
    QTest::addColumn<int>("days");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("cards");
    // An empty summary gets a sentence of its own in the line, while the cards still show zeros.
    QTest::newRow("empty store") << Summary{} << 30 << "No files organized yet"
                                 << QStringList{"0", "0.0 MB", "0", "0.0/day"};
    // Sizes are summed before formatting: 1.5 MiB and 0.5 MiB give 2.0 MB. The rate is 1234 / 30 =
    // 41.13, shown as 41.1.
    QTest::newRow("1234 files over 30 days")
        << Summary{{"Images", 1000, 3 * MiB / 2, 0}, {"Documents", 234, MiB / 2, 0}} << 30
        << "📊 1,234 files  •  💾 2.0 MB  •  📁 2 categories" << QStringList{"1,234", "2.0 MB", "2", "41.1/day"};
    // The total is grouped as 1,234 but the daily rate is not: 1234.0/day has no comma.
    QTest::newRow("the same files in one day")
        << Summary{{"Images", 1000, 3 * MiB / 2, 0}, {"Documents", 234, 0, 0}} << 1
        << "📊 1,234 files  •  💾 1.5 MB  •  📁 2 categories" << QStringList{"1,234", "1.5 MB", "2", "1234.0/day"};
    // 40 + 5 files over 30 days give 1.5 a day. Duplicates and Errors each count as a category,
    // even with no files, and the five duplicates in the last field are not added to the files a
    // second time.
    QTest::newRow("45 files, duplicates and errors counted as categories")
        << Summary{{"Images", 40, 10 * MiB, 0}, {"Duplicates", 5, MiB, 5}, {"Errors", 0, 0, 0}} << 30
        << "📊 45 files  •  💾 11.0 MB  •  📁 3 categories" << QStringList{"45", "11.0 MB", "3", "1.5/day"};
    QTest::newRow("one category") << Summary{{"Images", 7, MiB, 0}} << 7 << "📊 7 files  •  💾 1.0 MB  •  📁 1 category"
                                  << QStringList{"7", "1.0 MB", "1", "1.0/day"};
    // A summary with a row but no files is not the empty case: it shows zeros and one category, in
    // the singular.
    QTest::newRow("only errors") << Summary{{"Errors", 0, 0, 0}} << 30 << "📊 0 files  •  💾 0.0 MB  •  📁 1 category"
                                 << QStringList{"0", "0.0 MB", "1", "0.0/day"};
}

void TestAnalyticsFigures::kpi_texts() {
    QFETCH(Summary, summary);
    QFETCH(int, days);
    QFETCH(QString, line);
    QFETCH(QStringList, cards);
    const KpiFigures figures = compute_kpis(summary, days);
    QCOMPARE(summary_text(figures), line);
    QCOMPARE(card_texts(figures), cards);
}

void TestAnalyticsFigures::range_selects_and_sums_rows() {
    // Rows 6 and 7 are the traps: one lies a day after today, the other has a date that does not
    // parse. Their 100 files each would stand out in any sum that let them in.
    const QDate today(2026, 3, 10);
    const QList<StatisticsRow> rows{
        {1, "2026-03-10", "Images", 3, 30, 0, 0},  {2, "2026-03-10", "Music", 1, 10, 0, 0},
        {3, "2026-03-09", "Images", 2, 20, 1, 0},  {4, "2026-03-04", "Documents", 4, 40, 0, 0},
        {5, "2026-03-03", "Music", 9, 90, 0, 0},   {6, "2026-03-11", "Images", 100, 0, 0, 0},
        {7, "not a date", "Images", 100, 0, 0, 0}, {8, "2026-03-10", "Errors", 0, 0, 0, 2},
    };
    const auto names = [](const QList<StatisticsRow>& kept) {
        QList<qint64> ids;
        for (const StatisticsRow& row : kept)
            ids << row.id;
        return ids;
    };
    // One day is today only; seven days reach back to the 4th, not the 3rd; no future rows.
    QCOMPARE(names(rows_in_range(rows, 1, today)), (QList<qint64>{1, 2, 8}));
    // Today counts as the first day, so a range of n days starts n - 1 days back: two days reach
    // the 9th, eight reach the 3rd.
    QCOMPARE(names(rows_in_range(rows, 2, today)), (QList<qint64>{1, 2, 3, 8}));
    QCOMPARE(names(rows_in_range(rows, 7, today)), (QList<qint64>{1, 2, 3, 4, 8}));
    QCOMPARE(names(rows_in_range(rows, 8, today)), (QList<qint64>{1, 2, 3, 4, 5, 8}));

    // Over eight days Music adds 1 + 9 files and 10 + 90 bytes, and Images 3 + 2 files with one
    // duplicate. The Errors row keeps its place with zeros; the 2 in its last field is not part of
    // the summary.
    const QList<CategorySummaryRow> summary = summarize(rows_in_range(rows, 8, today));
    QStringList lines;
    for (const CategorySummaryRow& row : summary)
        lines << QStringLiteral("%1 %2 %3 %4")
                     .arg(row.category)
                     .arg(row.total_files)
                     .arg(row.total_size)
                     .arg(row.total_duplicates);
    // Most files first; equal counts by name.
    QCOMPARE(lines, (QStringList{"Music 10 100 0", "Images 5 50 1", "Documents 4 40 0", "Errors 0 0 0"}));
}

void TestAnalyticsFigures::covered_days_data() {
    QTest::addColumn<int>("days");
    QTest::addColumn<QDate>("first");
    QTest::addColumn<int>("covered");
    const QDate today(2026, 3, 10);
    QTest::newRow("history longer than the range") << 30 << today.addDays(-100) << 30;
    // Both ends count: a history that began four days ago covers five days, not four.
    QTest::newRow("history began within the range") << 30 << today.addDays(-4) << 5;
    QTest::newRow("all time over a week") << 10000 << today.addDays(-6) << 7;
    // A history that starts today covers one day, so the result does not drop to zero.
    QTest::newRow("first day today") << 7 << today << 1;
    // With no valid first day there is no history to measure, and the full range stands.
    QTest::newRow("nothing recorded") << 30 << QDate() << 30;
    // A first day later than today would give a count of zero or less, so the full range is used
    // here as well.
    QTest::newRow("a clock set back") << 30 << today.addDays(3) << 30;
}

void TestAnalyticsFigures::covered_days() {
    QFETCH(int, days);
    QFETCH(QDate, first);
    QFETCH(int, covered);
    // The ui:: is needed: inside this member function the plain name finds the test slot
    // covered_days, which hides the function under test.
    QCOMPARE(ui::covered_days(days, first, QDate(2026, 3, 10)), covered);
}

void TestAnalyticsFigures::pie_wedges_keep_summary_order_with_shares() {
    // Shares are parts of the seven files: 4/7 = 57.1%, 2/7 = 28.6%, 1/7 = 14.3%. Video comes
    // after the empty Errors entry to show that the wedges are not sorted again.
    const QList<PieWedge> wedges =
        pie_wedges({{"Images", 4, 0, 0}, {"Music", 2, 0, 0}, {"Errors", 0, 0, 0}, {"Video", 1, 0, 0}});
    QStringList names, shares;
    for (const PieWedge& wedge : wedges) {
        names << wedge.category;
        shares << wedge.share_label;
    }
    QCOMPARE(names, (QStringList{"Images", "Music", "Errors", "Video"}));
    QCOMPARE(shares, (QStringList{"57.1%", "28.6%", "0.0%", "14.3%"}));
    // Whether there is anything to draw depends on the file counts, not on the list having
    // entries.
    QVERIFY(has_category_data({{"Images", 4, 0, 0}}));
    QVERIFY(!has_category_data({{"Errors", 0, 0, 0}}));
    QVERIFY(!has_category_data({}));
}

void TestAnalyticsFigures::storage_bars_sort_by_size_keeping_ties() {
    // Two pairs tie on size, 5 MiB and 2 MiB. Within a pair the summary's order must survive, so
    // Beta stays before Delta and Alpha before Gamma; this asks for a stable sort.
    const Summary summary{{"Alpha", 10, 2 * MiB, 0},
                          {"Beta", 8, 5 * MiB, 0},
                          {"Gamma", 5, 2 * MiB, 0},
                          {"Delta", 1, 5 * MiB, 0},
                          {"Errors", 0, 0, 0}};
    QStringList order, labels;
    for (const StorageBar& bar : storage_bars(summary)) {
        order << bar.category;
        labels << bar.value_label;
    }
    QCOMPARE(order, (QStringList{"Beta", "Delta", "Alpha", "Gamma", "Errors"}));
    QCOMPARE(labels, (QStringList{"5.0 MB", "5.0 MB", "2.0 MB", "2.0 MB", "0.0 MB"}));
    // A single byte is enough to count as storage, even with no files.
    QVERIFY(has_storage_data({{"Images", 0, 1, 0}}));
    QVERIFY(!has_storage_data({{"Errors", 0, 0, 0}}));
}

void TestAnalyticsFigures::many_categories_stay_readable_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("prefix"); // names are prefix + two digits
    QTest::addColumn<QString>("other");  // the merged element's name; empty: none
    QTest::addColumn<QString>("first_wedge");
    QTest::addColumn<QStringList>("first_bars");
    const QString long_prefix = QStringLiteral("Documents/Projects/Quarterly ");
    // Eight categories are drawn by themselves once merging starts. Nine are kept whole, because
    // an "Other" holding just one would take up the same space and hide a name.
    QTest::newRow("nine: all kept") << 9 << "Cat " << QString() << "Cat 01" << QStringList{"Cat 09", "Cat 08"};
    QTest::newRow("ten: two merged") << 10 << "Cat "
                                     << "Other (2)"
                                     << "Cat 01" << QStringList{"Cat 10", "Cat 09"};
    QTest::newRow("fourteen") << 14 << "Cat "
                              << "Other (6)"
                              << "Cat 01" << QStringList{"Cat 14", "Cat 13"};
    // Cut to fit with an ellipsis; a second bar cut alike shows its whole name instead, since a
    // bar axis draws one entry per distinct name.
    QTest::newRow("seventeen long names")
        << 17 << long_prefix << "Other (9)"
        << "Documents/Project…" << QStringList{"Documents/Project…", long_prefix + "16"};
}

// Summary order is most files first; storage grows the other way, so the bars rank the
// categories in reverse. Nothing is lost in the merge and every drawn name fits.
void TestAnalyticsFigures::many_categories_stay_readable() {
    QFETCH(int, count);
    QFETCH(QString, prefix);
    QFETCH(QString, other);
    QFETCH(QString, first_wedge);
    QFETCH(QStringList, first_bars);
    // Category i gets 100 - i files and i MiB. With ten categories that makes 99 down to 90 files,
    // 945 in all, and 1 to 10 MiB, 55 in all, so the pie merges the last categories and the bars
    // merge the first.
    Summary summary;
    qint64 all_files = 0;
    qint64 all_bytes = 0;
    for (int i = 1; i <= count; ++i) {
        summary.append({prefix + QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')), 100 - i, i * MiB, 0});
        all_files += 100 - i;
        all_bytes += i * MiB;
    }
    // A merged chart shows the kept categories plus one element for the rest, whatever the count:
    // 10, 14 and 17 categories all give nine.
    const qsizetype shown = other.isEmpty() ? count : chart_category_limit + 1;
    const int merged = other.isEmpty() ? 0 : count - static_cast<int>(chart_category_limit);

    const QList<PieWedge> wedges = pie_wedges(summary);
    QCOMPARE(wedges.size(), shown);
    QCOMPARE(wedges.first().label, first_wedge);
    qint64 files = 0;
    double shares = 0;
    for (qsizetype i = 0; i < wedges.size(); ++i) {
        files += wedges[i].files;
        shares += wedges[i].share;
        // The label is the shortened name for drawing; category and tooltip keep the full one, so
        // a cut name can still be read in the tooltip.
        QVERIFY2(wedges[i].label.size() <= chart_name_limit, qPrintable(wedges[i].label));
        QVERIFY2(wedges[i].tooltip.startsWith(wedges[i].category + QStringLiteral(": ")),
                 qPrintable(wedges[i].tooltip));
        if (i < chart_category_limit) {
            QCOMPARE(wedges[i].category, summary[i].category); // the most files, in summary order
        }
    }
    QCOMPARE(files, all_files);
    // The shares are floating-point sums, so a tiny difference from 100 is rounding and not a lost
    // category.
    QVERIFY(std::abs(shares - 100.0) < 1e-9);

    const QList<StorageBar> bars = storage_bars(summary);
    QCOMPARE(bars.size(), shown);
    double megabytes = 0;
    QStringList labels;
    for (const StorageBar& bar : bars) {
        megabytes += bar.megabytes;
        labels << bar.label;
        QVERIFY2(bar.tooltip.startsWith(bar.category + QStringLiteral(": ")), qPrintable(bar.tooltip));
    }
    QCOMPARE(labels.mid(0, 2), first_bars);
    QVERIFY(std::abs(megabytes - static_cast<double>(all_bytes) / MiB) < 1e-9);
    // Bar labels have to differ from one another. Wedge labels are not checked for this, since
    // shortened long names may look alike there.
    QCOMPARE(QSet<QString>(labels.begin(), labels.end()).size(), labels.size());

    if (other.isEmpty()) {
        // Without a merge the two charts end at opposite ends of the summary: the last wedge has
        // the fewest files, the last bar the least storage.
        QCOMPARE(wedges.last().category, summary.last().category);
        QCOMPARE(bars.last().category, summary.first().category);
        return;
    }
    QCOMPARE(wedges.last().category, other);
    QCOMPARE(wedges.last().label, other);
    QCOMPARE(bars.last().category, other);
    // The merged bars are the smallest: 1 to `merged` MiB.
    QCOMPARE(bars.last().value_label, QStringLiteral("%1.0 MB").arg(merged * (merged + 1) / 2));
    // Each merged element lists every category it holds, one line each after its own.
    const QStringList pie_lines = wedges.last().tooltip.split(QLatin1Char('\n'));
    // The first line is the merged element's own total, hence one line more than the categories it
    // holds.
    QCOMPARE(pie_lines.size(), merged + 1);
    // With ten categories the last line is for "Cat 10": 90 of 945 files, 9.5%. The share is of
    // all files, not of the merged ones.
    QCOMPARE(
        pie_lines.last(),
        QStringLiteral("%1: %2 files (%3%)")
            .arg(summary.last().category)
            .arg(summary.last().total_files)
            .arg(100.0 * static_cast<double>(summary.last().total_files) / static_cast<double>(all_files), 0, 'f', 1));
    const QStringList bar_lines = bars.last().tooltip.split(QLatin1Char('\n'));
    QCOMPARE(bar_lines.size(), merged + 1);
    // Merged bars are listed largest first. With ten categories, two are merged: "Cat 02" with 2.0
    // MB, then "Cat 01" with 1.0 MB, which together make the 3.0 MB checked above.
    QCOMPARE(bar_lines[1], summary[merged - 1].category + QStringLiteral(": %1.0 MB").arg(merged));
    QCOMPARE(bar_lines.last(), summary.first().category + QStringLiteral(": 1.0 MB"));
}

void TestAnalyticsFigures::timeline_sums_per_date_ascending() {
    // The rows are out of order on purpose. The two for the 3rd sum to 2 + 5 = 7, the errors-only
    // 2nd still gets a point with 0 files, and the row without a date forms a point of its own
    // that sorts first.
    const QList<StatisticsRow> rows{
        {1, "2026-01-03", "Images", 2, 0, 0, 0}, {2, "2026-01-01", "Images", 1, 0, 0, 0},
        {3, "2026-01-03", "Music", 5, 0, 0, 0},  {4, "2026-01-02", "Errors", 0, 0, 0, 3},
        {5, "", "Images", 4, 0, 0, 0},
    };
    QStringList dates;
    QList<qint64> files;
    for (const TimelinePoint& point : timeline_points(rows)) {
        dates << point.date;
        files << point.files;
    }
    QCOMPARE(dates, (QStringList{"", "2026-01-01", "2026-01-02", "2026-01-03"}));
    QCOMPARE(files, (QList<qint64>{4, 1, 0, 7}));
    QVERIFY(has_timeline_data(timeline_points(rows)));
    // Points exist here, but all are zero, so there is no line worth drawing.
    QVERIFY(!has_timeline_data(timeline_points({{4, "2026-01-02", "Errors", 0, 0, 0, 3}})));
    QVERIFY(!has_timeline_data({}));
}

void TestAnalyticsFigures::timeline_fills_days_without_files() {
    const QDate today(2026, 3, 10);
    // Files on the 7th and 10th only, so the days between have to come from the filling. This form
    // of timeline_points also takes the range, the first recorded day and today.
    const QList<StatisticsRow> rows{{1, "2026-03-10", "Images", 2, 0, 0, 0}, {2, "2026-03-07", "Music", 5, 0, 0, 0}};
    const auto line = [](const QList<TimelinePoint>& points) {
        QStringList out;
        for (const TimelinePoint& point : points)
            out << QStringLiteral("%1=%2").arg(point.date).arg(point.files);
        return out;
    };
    // A week: every day of it, zero where nothing was organized.
    QCOMPARE(line(timeline_points(rows, 7, today.addDays(-30), today)),
             (QStringList{"2026-03-04=0", "2026-03-05=0", "2026-03-06=0", "2026-03-07=5", "2026-03-08=0",
                          "2026-03-09=0", "2026-03-10=2"}));
    // A range longer than the history starts at its first day...
    QCOMPARE(line(timeline_points(rows, 10000, today.addDays(-4), today)),
             (QStringList{"2026-03-06=0", "2026-03-07=5", "2026-03-08=0", "2026-03-09=0", "2026-03-10=2"}));
    // ... or at the oldest row, when that is older.
    QCOMPARE(line(timeline_points(rows, 10000, today, today)).first(), QStringLiteral("2026-03-07=5"));
    // An empty store gives one empty day, nothing to draw.
    QCOMPARE(line(timeline_points({}, 10000, QDate(), today)), QStringList{"2026-03-10=0"});
    QVERIFY(!has_timeline_data(timeline_points({}, 30, QDate(), today)));
}

void TestAnalyticsFigures::tick_rule_data() {
    QTest::addColumn<int>("dates");
    QTest::addColumn<int>("step");
    QTest::addColumn<QList<int>>("ticks");
    // The step is 1 even for no dates, so stepping through the positions cannot stall.
    QTest::newRow("none") << 0 << 1 << QList<int>{};
    QTest::newRow("one") << 1 << 1 << QList<int>{0};
    QTest::newRow("9 dates") << 9 << 1 << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8};
    // The step is a tenth of the count, rounded down but at least 1, in each of these rows: 19
    // dates still give 1 and so 19 ticks, the most here, while 25 give step 2 and 13 ticks.
    QTest::newRow("19 dates") << 19 << 1
                              << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
    QTest::newRow("25 dates") << 25 << 2 << QList<int>{0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24};
    // Ticks are the multiples of the step below the count, starting at 0: 31 dates with step 3 end
    // at 30, the last date.
    QTest::newRow("31 dates") << 31 << 3 << QList<int>{0, 3, 6, 9, 12, 15, 18, 21, 24, 27, 30};
}

void TestAnalyticsFigures::tick_rule() {
    QFETCH(int, dates);
    QFETCH(int, step);
    QFETCH(QList<int>, ticks);
    QCOMPARE(tick_step(dates), step);
    QCOMPARE(tick_positions(dates), ticks);
}

void TestAnalyticsFigures::text_rendering_data() {
    QTest::addColumn<Summary>("summary");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << Summary{} << framed({QStringLiteral("│  No data available")});
    // Bars are scaled to the largest file count, not to size: 10 files fill all 40 cells, 4 fill
    // 16 and 1 fills 4, although Music takes the most storage. 123456789 bytes are 117.7 MB.
    QTest::newRow("normal") << Summary{{"Images", 10, 3 * MiB, 0},
                                       {"Documents", 4, MiB / 2, 0},
                                       {"Music", 1, 123456789, 0},
                                       {"Errors", 0, 0, 0}}
                            << framed({
                                   "│  Images               │" + full(40) + "│     10 files       3.0 MB",
                                   "│  Documents            │" + full(16) + light(24) + "│      4 files       0.5 MB",
                                   "│  Music                │" + full(4) + light(36) + "│      1 files     117.7 MB",
                                   "│  Errors               │" + light(40) + "│      0 files       0.0 MB",
                               });
    // A name or number too wide for its column pushes the rest of the row to the right instead of
    // being cut. 617283 of 1234567 files come to 19.99998 cells, drawn as 19: the bar length is
    // rounded down, not to the nearest cell.
    QTest::newRow("long name and wide numbers")
        << Summary{{"Finance/Invoices/Quarterly", 1234567, 12345 * MiB, 0}, {"Ümlaut Kategorie", 617283, 0, 0}}
        << framed({
               "│  Finance/Invoices/Quarterly │" + full(40) + "│ 1234567 files   12345.0 MB",
               "│  Ümlaut Kategorie     │" + full(19) + light(21) + "│ 617283 files       0.0 MB",
           });
    // With no files anywhere the largest count is zero, and the bar has to stay empty rather than
    // be divided by it.
    QTest::newRow("only errors") << Summary{{"Errors", 0, 0, 0}}
                                 << framed({"│  Errors               │" + light(40) + "│      0 files       0.0 MB"});
}

void TestAnalyticsFigures::text_rendering() {
    QFETCH(Summary, summary);
    QFETCH(QString, text);
    QCOMPARE(_render_text_stats(summary), text);
}

void TestAnalyticsFigures::text_rendering_header_is_80_cells_wide() {
    const QStringList lines = _render_text_stats({}).split(QLatin1Char('\n'));
    // Three lines of title box, a blank one, the heading, the "no data" row and the bottom border.
    // The loop below picks the four border lines by these positions.
    QCOMPARE(lines.size(), 7);
    // Measured in code points, because QString::size() counts UTF-16 units and would count the
    // title's emoji as two.
    for (int i : {0, 2, 4, 6})
        QCOMPARE(lines.at(i).toUcs4().size(), 80);
    // The title line is one code point shorter: its emoji takes two cells in a terminal.
    QCOMPARE(lines.at(1).toUcs4().size(), 79);
}

// The guiless main sets up only a QCoreApplication, which is enough for functions that return
// texts and numbers, so the test needs no display.
QTEST_GUILESS_MAIN(TestAnalyticsFigures)
#include "tst_analytics_figures.moc"
