// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/ui/analytics/analytics_figures.h"

#include "app/core/common/human_size.h"
#include "app/ui/common/locale_format.h"

#include <QCoreApplication>
#include <QLocale>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace ordivane::ui {

namespace {

QString from_std(const std::string& text) {
    return QString::fromStdString(text);
}

// Outside the English forms the number is written by locale_format. Otherwise fmt writes one
// rounded digit after a point, so 42.857 becomes "42.9".
QString one_decimal(double value) {
    if (!locale_format::english_forms()) {
        return locale_format::decimal(value, 1);
    }
    return from_std(fmt::format("{:.1f}", value));
}

// Pads to a width counted in code points, the way the rows are laid out for a monospaced
// font; a longer text is kept whole.
QString pad_right(const QString& text, qsizetype width) {
    // size() on the QString would count a character outside the basic plane, such as most emoji,
    // as two units and pad it one space short; the UCS-4 form counts it once.
    const qsizetype length = text.toUcs4().size();
    return length >= width ? text : text + QString(width - length, QLatin1Char(' '));
}

// A count of 0 gives an empty string, which the text bars rely on when a row has no filled cells
// or no empty ones.
QString repeated(QStringView cell, qsizetype count) {
    QString out;
    out.reserve(cell.size() * count);
    for (qsizetype i = 0; i < count; ++i)
        out += cell;
    return out;
}

} // namespace

// The labels are translated once, on the first call, and the same list is returned from then on,
// so a translator has to be installed before that call to affect them. Callers may keep the
// reference.
const QList<TimeRange>& time_ranges() {
    static const QList<TimeRange> ranges{
        {QCoreApplication::translate("ordivane::ui::VisualAnalytics", "Last 24 Hours"), 1},
        {QCoreApplication::translate("ordivane::ui::VisualAnalytics", "Last 7 Days"), 7},
        {QCoreApplication::translate("ordivane::ui::VisualAnalytics", "Last 30 Days"), 30},
        {QCoreApplication::translate("ordivane::ui::VisualAnalytics", "Last 90 Days"), 90},
        {QCoreApplication::translate("ordivane::ui::VisualAnalytics", "Last Year"), 365},
        {QCoreApplication::translate("ordivane::ui::VisualAnalytics", "All Time"), 10000},
    };
    return ranges;
}

const QStringList& chart_palette() {
    static const QStringList palette{
        QStringLiteral("#0078d7"), QStringLiteral("#00a2e8"), QStringLiteral("#7fba00"), QStringLiteral("#ffb900"),
        QStringLiteral("#f25022"), QStringLiteral("#c239b3"), QStringLiteral("#e74856"), QStringLiteral("#00bcf2"),
    };
    return palette;
}

// The palette repeats when a chart has more elements than colours: with eight entries, index 7
// takes the last and index 8 the first again. The index must not be negative, because % would keep
// the sign and at() would then be out of range.
QString palette_color(qsizetype index) {
    return chart_palette().at(index % chart_palette().size());
}

QString group_thousands(qint64 value) {
    return locale_format::grouped(value);
}

QList<StatisticsRow> rows_in_range(const QList<StatisticsRow>& rows, int days, const QDate& today) {
    // Today is one of the days, hence the 1: for 7 days ending on the 10th the first day is the
    // 4th. A count of zero or less is treated as one day, today alone.
    const QDate first = today.addDays(1 - std::max(days, 1));
    QList<StatisticsRow> kept;
    for (const StatisticsRow& row : rows) {
        const QDate date = QDate::fromString(row.date, Qt::ISODate);
        // Rows whose date text does not parse are dropped, and so are rows dated after today.
        if (date.isValid() && date >= first && date <= today)
            kept.append(row);
    }
    return kept;
}

QList<CategorySummaryRow> summarize(const QList<StatisticsRow>& rows) {
    std::map<QString, CategorySummaryRow> per_category;
    for (const StatisticsRow& row : rows) {
        // The reference points into the map, so the additions below update the stored sum
        // directly. The name is set on each pass because a newly created entry has none yet.
        CategorySummaryRow& sum = per_category[row.category];
        sum.category = row.category;
        sum.total_files += row.files_processed;
        sum.total_size += row.total_size;
        sum.total_duplicates += row.duplicates_found;
    }
    QList<CategorySummaryRow> summary;
    for (const auto& [name, row] : per_category)
        summary.append(row);
    // The map gave name order; a stable sort keeps it among equal counts.
    std::stable_sort(summary.begin(), summary.end(), [](const CategorySummaryRow& a, const CategorySummaryRow& b) {
        return a.total_files > b.total_files;
    });
    return summary;
}

// An unknown or future first day gives no history to measure, so the range's own length is used.
// Otherwise both end days count: with a first day on the 10th and today the 12th, a 30-day range
// covers 2 + 1 = 3 days.
int covered_days(int days, const QDate& first_day, const QDate& today) {
    const int range = std::max(days, 1);
    if (!first_day.isValid() || first_day > today)
        return range;
    return static_cast<int>(std::min<qint64>(range, first_day.daysTo(today) + 1));
}

KpiFigures compute_kpis(const QList<CategorySummaryRow>& summary, int days) {
    KpiFigures figures;
    for (const CategorySummaryRow& row : summary) {
        figures.total_files += row.total_files;
        figures.total_bytes += row.total_size;
    }
    figures.categories = summary.size();
    // Converted from the summed bytes, so rounding happens only when the figure is turned into
    // text.
    figures.total_mb = to_megabytes(figures.total_bytes);
    // The day count is raised to at least 1, which keeps the division valid. Ten files over 4 days
    // give 2.5, while a range without files gives 0.
    figures.speed_per_day = figures.total_files > 0
                                ? static_cast<double>(figures.total_files) / static_cast<double>(std::max(days, 1))
                                : 0.0;
    return figures;
}

QString categories_text(qsizetype count) {
    // The singular has its own source string because %n picks a plural form only through a loaded
    // translation; without one, the other text would read "1 categories".
    if (count == 1)
        return QCoreApplication::translate("ordivane::ui::VisualAnalytics", "1 category");
    const int n = static_cast<int>(count);
    return QCoreApplication::translate("ordivane::ui::VisualAnalytics", "%n categories", nullptr, n);
}

QString no_files_text() {
    return QCoreApplication::translate("ordivane::ui::VisualAnalytics", "No files organized yet");
}

QString summary_text(const KpiFigures& figures) {
    // All three figures must be zero. A range that has categories but no files or bytes still gets
    // the figures line.
    if (figures.total_files == 0 && figures.total_bytes == 0 && figures.categories == 0)
        return no_files_text();
    return QCoreApplication::translate("ordivane::ui::VisualAnalytics", "📊 %1 files  •  💾 %2 MB  •  📁 %3")
        .arg(group_thousands(figures.total_files), one_decimal(figures.total_mb), categories_text(figures.categories));
}

QStringList card_texts(const KpiFigures& figures) {
    return {
        group_thousands(figures.total_files),
        one_decimal(figures.total_mb) + QStringLiteral(" MB"),
        QString::number(figures.categories),
        one_decimal(figures.speed_per_day) + QCoreApplication::translate("ordivane::ui::VisualAnalytics", "/day"),
    };
}

bool has_category_data(const QList<CategorySummaryRow>& summary) {
    // The day count stays at its default here because it affects only the speed, not the totals.
    return compute_kpis(summary).total_files > 0;
}

bool has_storage_data(const QList<CategorySummaryRow>& summary) {
    return compute_kpis(summary).total_bytes > 0;
}

QString chart_name(const QString& category) {
    if (category.size() <= chart_name_limit) {
        return category;
    }
    // One character of the limit is reserved for the ellipsis: a 19-character name keeps its first
    // 17. Trimming avoids a space before the ellipsis, so the result can be shorter than the
    // limit.
    return category.left(chart_name_limit - 1).trimmed() + QStringLiteral("…");
}

namespace {

// The rows that keep an element of their own (the first `limit` in `order`, which ranks them)
// and the rest, each in `order`; nothing is held back when only one row would be.
template <typename Ranked>
std::pair<QList<CategorySummaryRow>, QList<CategorySummaryRow>> split_for_chart(QList<CategorySummaryRow> rows,
                                                                                Ranked ranked_before) {
    // The list was taken by value, so sorting leaves the caller's order alone. Rows that rank
    // equal stay in the order they came in.
    std::stable_sort(rows.begin(), rows.end(), ranked_before);
    // The extra 1 avoids an "Other" that stands for a single category, which would take as much
    // room as the category itself. Nine rows are all kept; ten become 8 kept and 2 in the rest.
    if (rows.size() <= chart_category_limit + 1) {
        return {rows, {}};
    }
    return {rows.mid(0, chart_category_limit), rows.mid(chart_category_limit)};
}

QString other_name(qsizetype count) {
    return QCoreApplication::translate("ordivane::ui::VisualAnalytics", "Other (%1)").arg(count);
}

// Makes every drawn name unique: a bar axis shows one entry per distinct name.
template <typename Element> void make_labels_distinct(QList<Element>& elements) {
    QStringList seen;
    for (Element& element : elements) {
        // The first element to use a shortened name keeps it, and a later one with the same label
        // falls back to its full category name. Two long names that share their first 17
        // characters are thus told apart.
        if (seen.contains(element.label)) {
            element.label = element.category;
        }
        seen << element.label;
    }
}

} // namespace

QList<PieWedge> pie_wedges(const QList<CategorySummaryRow>& summary) {
    // The total covers every row, including those folded into "Other", so the unrounded shares of
    // all wedges add up to 100.
    const qint64 total = compute_kpis(summary).total_files;
    const auto share_of = [total](qint64 files) {
        return total > 0 ? static_cast<double>(files) / static_cast<double>(total) * 100.0 : 0.0;
    };
    const auto describe = [&share_of](const QString& name, qint64 files) {
        // The three values go into one arg() call, which substitutes them in a single pass. With
        // chained calls, a category name containing "%2" would be taken for a placeholder. The
        // last % in the pattern is literal.
        return QCoreApplication::translate("ordivane::ui::VisualAnalytics", "%1: %2 files (%3%)")
            .arg(name, group_thousands(files), one_decimal(share_of(files)));
    };
    // Ranked by files, but the kept wedges stay in summary order.
    QList<qsizetype> order(summary.size());
    // Positions are sorted instead of the rows, so the ranking can decide who keeps a wedge
    // without disturbing the summary order.
    for (qsizetype i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::stable_sort(order.begin(), order.end(),
                     [&summary](qsizetype a, qsizetype b) { return summary[a].total_files > summary[b].total_files; });
    QList<bool> kept(summary.size(), true);
    // Uses the same threshold as split_for_chart: with ten rows, ranks 8 and 9 lose their wedge;
    // with nine, none does.
    if (summary.size() > chart_category_limit + 1) {
        for (qsizetype rank = chart_category_limit; rank < order.size(); ++rank) {
            kept[order[rank]] = false;
        }
    }
    QList<PieWedge> wedges;
    qint64 other_files = 0;
    QStringList other_lines;
    for (qsizetype i = 0; i < summary.size(); ++i) {
        const CategorySummaryRow& row = summary[i];
        if (!kept[i]) {
            other_files += row.total_files;
            other_lines << describe(row.category, row.total_files);
            continue;
        }
        const double share = share_of(row.total_files);
        wedges.append({row.category, row.total_files, share, one_decimal(share) + QLatin1Char('%'),
                       chart_name(row.category), describe(row.category, row.total_files)});
    }
    if (!other_lines.isEmpty()) {
        const QString name = other_name(other_lines.size());
        // Computed from the summed files, not by adding the rounded shares, so rounding errors do
        // not pile up.
        const double share = share_of(other_files);
        wedges.append({name, other_files, share, one_decimal(share) + QLatin1Char('%'), name,
                       describe(name, other_files) + QLatin1Char('\n') + other_lines.join(QLatin1Char('\n'))});
    }
    return wedges;
}

QList<StorageBar> storage_bars(const QList<CategorySummaryRow>& summary) {
    const auto describe = [](const QString& name, qint64 bytes) {
        return QStringLiteral("%1: %2 MB").arg(name, one_decimal(to_megabytes(bytes)));
    };
    // The summary may be in another order, such as by file count, so the bars are ranked again by
    // size here.
    const auto [kept, rest] = split_for_chart(
        summary, [](const CategorySummaryRow& a, const CategorySummaryRow& b) { return a.total_size > b.total_size; });
    QList<StorageBar> bars;
    for (const CategorySummaryRow& row : kept) {
        const double mb = to_megabytes(row.total_size);
        bars.append({row.category, mb, one_decimal(mb) + QStringLiteral(" MB"), chart_name(row.category),
                     describe(row.category, row.total_size)});
    }
    if (!rest.isEmpty()) {
        qint64 bytes = 0;
        QStringList lines;
        for (const CategorySummaryRow& row : rest) {
            bytes += row.total_size;
            lines << describe(row.category, row.total_size);
        }
        const QString name = other_name(rest.size());
        const double mb = to_megabytes(bytes);
        bars.append({name, mb, one_decimal(mb) + QStringLiteral(" MB"), name,
                     describe(name, bytes) + QLatin1Char('\n') + lines.join(QLatin1Char('\n'))});
    }
    // Runs after the "Other" bar is appended so that its label is compared with the rest too.
    make_labels_distinct(bars);
    return bars;
}

// Only dates that occur in the rows get a point, so idle days leave gaps; the overload below fills
// them. Text order is also calendar order as long as the dates are in ISO form.
QList<TimelinePoint> timeline_points(const QList<StatisticsRow>& rows) {
    std::map<QString, qint64> per_date; // QString orders by UTF-16 code units, as text
    for (const StatisticsRow& row : rows)
        per_date[row.date] += row.files_processed;
    QList<TimelinePoint> points;
    for (const auto& [date, files] : per_date)
        points.append({date, files});
    return points;
}

QList<TimelinePoint> timeline_points(const QList<StatisticsRow>& rows, int days, const QDate& first_day,
                                     const QDate& today) {
    // Starts from the recorded first day and moves back if a row is older. When that day is
    // invalid, the first parsable row supplies it.
    QDate earliest = first_day;
    for (const StatisticsRow& row : rows) {
        const QDate date = QDate::fromString(row.date, Qt::ISODate);
        if (date.isValid() && (!earliest.isValid() || date < earliest))
            earliest = date;
    }
    // The range's first day is only the earliest possible start. With 30 days ending on the 30th
    // it is the 1st, but history beginning on the 20th moves it there, giving 11 points. Without
    // any history the timeline is today alone, and the min() keeps a future first day from leaving
    // the loop below with no days.
    QDate start = today.addDays(1 - std::max(days, 1));
    if (!earliest.isValid())
        start = today;
    else if (earliest > start)
        start = std::min(earliest, today);
    std::map<QString, qint64> per_date;
    for (QDate day = start; day <= today; day = day.addDays(1))
        per_date[day.toString(Qt::ISODate)] = 0;
    // Rows join a prepared day by matching its ISO text exactly. Any other date, including one
    // before the start, would add a point of its own, so the rows should already be limited to the
    // range.
    for (const StatisticsRow& row : rows)
        per_date[row.date] += row.files_processed;
    QList<TimelinePoint> points;
    for (const auto& [date, files] : per_date)
        points.append({date, files});
    return points;
}

bool has_timeline_data(const QList<TimelinePoint>& points) {
    qint64 total = 0;
    for (const TimelinePoint& point : points)
        total += point.files;
    // The point list alone does not show activity, since the filled timeline contains zero days
    // even when nothing was recorded.
    return !points.isEmpty() && total > 0;
}

int tick_step(qsizetype date_count) {
    // The lower bound of 1 matters for fewer than ten dates, where the division gives 0 and the
    // loop in tick_positions would never advance.
    return std::max<int>(1, static_cast<int>(date_count / 10));
}

QList<int> tick_positions(qsizetype date_count) {
    QList<int> ticks;
    const int step = tick_step(date_count);
    // Thirty dates give step 3 and ticks 0, 3, ... 27. Because the division rounds down there can
    // be more than ten: 19 dates still have step 1 and get 19 ticks. No dates give no ticks.
    for (int at = 0; at < date_count; at += step)
        ticks.append(at);
    return ticks;
}

QString category_empty_text() {
    return QCoreApplication::translate("ordivane::ui::VisualAnalytics",
                                       "📁\n\nNo files organized yet\nStart monitoring to see data");
}

QString storage_empty_text() {
    return QCoreApplication::translate("ordivane::ui::VisualAnalytics",
                                       "💾\n\nNo storage data yet\nOrganize files to track usage");
}

QString timeline_empty_text() {
    return QCoreApplication::translate("ordivane::ui::VisualAnalytics",
                                       "📈\n\nNo activity yet\nStart organizing to track progress");
}

QString _render_text_stats(const QList<CategorySummaryRow>& summary) {
    constexpr int width = 78;
    constexpr int bar_cells = 40;
    QStringList lines;
    lines << QStringLiteral("╔") + repeated(u"═", width) + QStringLiteral("╗");
    // The translated headings keep the frame's width: the padding takes up what their length changes.
    const QString title = QCoreApplication::translate("ordivane::ui::VisualAnalytics", "📊 STATISTICS SUMMARY");
    lines << QStringLiteral("║") + QString(25, QLatin1Char(' ')) + title +
                 QString(std::max<qsizetype>(1, width - 25 - title.size()), QLatin1Char(' ')) + QStringLiteral("║");
    lines << QStringLiteral("╚") + repeated(u"═", width) + QStringLiteral("╝");
    lines << QString();
    const QString heading = QCoreApplication::translate("ordivane::ui::VisualAnalytics", "FILES BY CATEGORY");
    // The 3 stands for the dash and space before the heading and the space after it. The
    // 17-character English heading leaves 78 - 3 - 17 = 58 dashes. A heading too long for the
    // frame still gets one dash and widens the line.
    lines << QStringLiteral("┌─ ") + heading + QStringLiteral(" ") +
                 repeated(u"─", std::max<qsizetype>(1, width - 3 - heading.size())) + QStringLiteral("┐");

    if (summary.isEmpty()) {
        lines << QStringLiteral("│  ") +
                     QCoreApplication::translate("ordivane::ui::VisualAnalytics", "No data available");
    } else {
        qint64 max_files = 0;
        for (const CategorySummaryRow& row : summary)
            max_files = std::max(max_files, row.total_files);
        for (const CategorySummaryRow& row : summary) {
            int filled = 0;
            // When every count is zero there is nothing to scale against, so the bars stay empty
            // and no division by zero occurs.
            if (max_files > 0) {
                // Bars are relative to the largest category, not to the total. With a maximum of
                // 7, a row of 3 files gets 3 / 7 * 40 = 17.1, so 17 cells; a very small share
                // rounds down to none.
                const double cells = static_cast<double>(row.total_files) / static_cast<double>(max_files) * bar_cells;
                filled = std::clamp(static_cast<int>(std::floor(cells)), 0, bar_cells);
            }
            const QString bar = repeated(u"█", filled) + repeated(u"░", bar_cells - filled);
            // Names are padded to 20 and the numbers right-aligned so the columns line up; a
            // longer name is not cut and pushes its row to the right. These fmt numbers use a
            // decimal point in every locale, unlike one_decimal.
            lines << QStringLiteral("│  ") + pad_right(row.category, 20) + QStringLiteral(" │") + bar +
                         QStringLiteral("│ ") + from_std(fmt::format("{:>6} ", row.total_files)) +
                         QCoreApplication::translate("ordivane::ui::VisualAnalytics", "files") +
                         from_std(fmt::format("  {:>8.1f} MB", to_megabytes(row.total_size)));
        }
    }
    lines << QStringLiteral("└") + repeated(u"─", width) + QStringLiteral("┘");
    return lines.join(QLatin1Char('\n'));
}

} // namespace ordivane::ui
