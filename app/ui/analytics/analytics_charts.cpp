// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/ui/analytics/analytics_charts.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGraphicsLayout>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QTextDocument>
#include <QTextOption>
#include <QToolTip>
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
#include <QtCharts/QValueAxis>

#include <algorithm>
#include <cmath>

namespace ordivane::ui {

namespace {

const QColor background_color(0x1e, 0x1e, 0x1e);
const QColor frame_color(0x55, 0x55, 0x55);
const char* const empty_text_property = "empty_text";

QFont chart_font(int point_size, bool bold) {
    QFont font;
    font.setPointSize(point_size);
    font.setBold(bold);
    return font;
}

QPen grid_pen() {
    QColor color = frame_color;
    color.setAlphaF(0.2);
    return QPen(color, 1, Qt::DashLine);
}

// The dark style every figure starts from: light text on #1e1e1e, no legend, and a margin of
// two font heights around the plot and its decorations.
QChart* make_dark_chart() {
    auto* chart = new QChart;
    chart->setTheme(QChart::ChartThemeDark);
    chart->setBackgroundBrush(background_color);
    chart->setBackgroundPen(Qt::NoPen);
    chart->setBackgroundRoundness(0);
    chart->setPlotAreaBackgroundBrush(background_color);
    chart->setPlotAreaBackgroundVisible(true);
    chart->legend()->hide();
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    const int margin = 2 * QFontMetrics(chart_font(10, false)).height();
    chart->setMargins(QMargins(margin, margin, margin, margin));
    return chart;
}

// Axes of the bar and line figures: white 11 pt ticks, #555555 axis lines, dashed grid.
void style_value_axis(QAbstractAxis* axis, const QString& title, bool grid) {
    axis->setLabelsColor(Qt::white);
    axis->setLabelsFont(chart_font(11, false));
    axis->setLinePen(QPen(frame_color, 1));
    axis->setGridLineVisible(grid);
    axis->setGridLinePen(grid_pen());
    axis->setMinorGridLineVisible(false);
    axis->setTitleText(title);
    axis->setTitleBrush(Qt::white);
    axis->setTitleFont(chart_font(12, true));
    axis->setShadesVisible(false);
}

// A round axis end and tick step for values up to `largest` (1, 2 or 5 times a power of ten).
std::pair<double, double> nice_range(double largest, double minimum_step) {
    if (largest <= 0)
        return {1.0, 1.0};
    const double rough = largest / 5.0;
    const double magnitude = std::pow(10.0, std::floor(std::log10(rough)));
    double step = magnitude;
    for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
        step = factor * magnitude;
        if (rough <= step)
            break;
    }
    step = std::max(step, minimum_step);
    return {std::ceil(largest / step) * step, step};
}

void set_ticks(QValueAxis* axis, double largest, double minimum_step) {
    const auto [end, step] = nice_range(largest, minimum_step);
    axis->setRange(0, end);
    axis->setTickType(QValueAxis::TicksDynamic);
    axis->setTickAnchor(0);
    axis->setTickInterval(step);
    axis->setLabelFormat(step >= 1 ? QStringLiteral("%.0f") : QStringLiteral("%g"));
}

// Full names and figures for what the chart draws shortened or merged.
void show_tooltip(bool entered, const QString& text) {
    if (entered) {
        QToolTip::showText(QCursor::pos(), text);
    } else {
        QToolTip::hideText();
    }
}

} // namespace

ChartPanel::ChartPanel(QWidget* parent) : QChartView(parent) {
    setRenderHint(QPainter::Antialiasing);
    setMinimumHeight(350);
    setBackgroundBrush(background_color);
    setFrameShape(QFrame::NoFrame);
    setStyleSheet(QStringLiteral("background-color: #1e1e1e;"));
    show_chart(build_empty_chart(QString()));
}

void ChartPanel::show_chart(QChart* chart) {
    QChart* previous = this->chart();
    setChart(chart);
    delete previous;
}

QString ChartPanel::empty_text() const {
    return chart()->property(empty_text_property).toString();
}

QChart* build_empty_chart(const QString& text) {
    QChart* chart = make_dark_chart();
    chart->setProperty(empty_text_property, text);
    auto* item = new QGraphicsTextItem(chart);
    item->setDefaultTextColor(QColor(0x88, 0x88, 0x88));
    item->setFont(chart_font(14, false));
    item->document()->setDefaultTextOption(QTextOption(Qt::AlignCenter));
    item->setPlainText(text);
    auto centre = [chart, item] {
        const QRectF area = chart->rect();
        item->setTextWidth(area.width());
        const QRectF box = item->boundingRect();
        item->setPos(area.left(), area.center().y() - box.height() / 2);
    };
    QObject::connect(chart, &QGraphicsWidget::geometryChanged, item, centre);
    centre();
    return chart;
}

QChart* build_category_chart(const QList<PieWedge>& wedges) {
    QChart* chart = make_dark_chart();
    // Qt clips pie labels to the plot area, so the pie's share of the margin goes to the plot
    // area instead and the pie itself is kept smaller than the area.
    chart->setMargins(QMargins(4, 4, 4, 4));
    // Two series over the same wedges: the coloured pie carries the names outside its rim; a
    // transparent ring from 20 % to 100 % of the radius carries the shares, whose labels Qt
    // centres on the ring, i.e. at 60 % of the radius.
    auto* pie = new QPieSeries;
    auto* shares = new QPieSeries;
    chart->addSeries(pie);
    chart->addSeries(shares);
    constexpr double pie_size = 0.66;
    for (QPieSeries* series : {pie, shares}) {
        series->setPieSize(pie_size);
        // Qt counts angles clockwise from 12 o'clock; a negative span runs counter-clockwise.
        series->setPieStartAngle(0);
        series->setPieEndAngle(-360);
    }
    shares->setHoleSize(pie_size * 0.2);
    const QFont label_font = chart_font(12, true);
    for (qsizetype i = 0; i < wedges.size(); ++i) {
        const PieWedge& wedge = wedges.at(i);
        QPieSlice* slice = pie->append(wedge.label, static_cast<qreal>(wedge.files));
        slice->setBrush(QColor(palette_color(i)));
        slice->setPen(QPen(background_color, 2));
        slice->setLabelPosition(QPieSlice::LabelOutside);
        slice->setLabelArmLengthFactor(0.08);
        slice->setLabelColor(Qt::white);
        slice->setLabelFont(label_font);

        QPieSlice* share = shares->append(wedge.share_label, static_cast<qreal>(wedge.files));
        // A transparent colour rather than NoBrush/NoPen, which the theme would repaint.
        share->setBrush(QColor(Qt::transparent));
        share->setPen(QPen(QColor(Qt::transparent), 0));
        // Thin wedges crowd together and their labels would cover each other: only the wider
        // ones are labelled on the pie, the legend beside it names them all.
        const bool labelled = wedge.files > 0 && wedge.share > pie_label_min_percent;
        slice->setLabelVisible(labelled);
        share->setLabelVisible(labelled);
        share->setLabelPosition(QPieSlice::LabelInsideHorizontal);
        share->setLabelColor(Qt::white);
        share->setLabelFont(label_font);
        // The transparent ring lies over the pie, so it is the one the mouse finds.
        for (QPieSlice* hovered : {slice, share}) {
            QObject::connect(hovered, &QPieSlice::hovered, hovered,
                             [tooltip = wedge.tooltip](bool entered) { show_tooltip(entered, tooltip); });
        }
    }
    QLegend* legend = chart->legend();
    legend->setAlignment(Qt::AlignRight);
    legend->setLabelColor(Qt::white);
    legend->setFont(chart_font(10, false));
    legend->show();
    for (QLegendMarker* marker : legend->markers(shares))
        marker->setVisible(false);
    return chart;
}

QChart* build_storage_chart(const QList<StorageBar>& bars) {
    QChart* chart = make_dark_chart();
    chart->setPlotAreaBackgroundPen(QPen(frame_color, 1));
    // One bar set per category, each non-zero only at its own position, so every bar can take
    // its own palette colour.
    auto* series = new QHorizontalStackedBarSeries;
    chart->addSeries(series);
    QStringList names;
    double largest = 0;
    for (qsizetype i = 0; i < bars.size(); ++i) {
        auto* set = new QBarSet(bars.at(i).label);
        for (qsizetype j = 0; j < bars.size(); ++j)
            set->append(j == i ? bars.at(i).megabytes : 0.0);
        series->append(set);
        set->setColor(QColor(palette_color(i)));
        set->setPen(QPen(background_color, 2));
        names << bars.at(i).label;
        largest = std::max(largest, bars.at(i).megabytes);
    }
    series->setBarWidth(0.6);
    QObject::connect(series, &QHorizontalStackedBarSeries::hovered, series,
                     [bars](bool entered, int index, QBarSet*) { show_tooltip(entered, bars.value(index).tooltip); });

    auto* y_axis = new QBarCategoryAxis;
    y_axis->append(names);
    auto* x_axis = new QValueAxis;
    chart->addAxis(x_axis, Qt::AlignBottom);
    chart->addAxis(y_axis, Qt::AlignLeft);
    series->attachAxis(x_axis);
    series->attachAxis(y_axis);
    style_value_axis(x_axis, QCoreApplication::translate("ordivane::ui::VisualAnalytics", "Storage (MB)"), true);
    style_value_axis(y_axis, QString(), false);
    // Room on the right for the value labels written past the longest bar.
    set_ticks(x_axis, largest * 1.18, 0.0);

    // Value labels start 1 % of the largest value past each bar's end, centred on the bar.
    QList<QGraphicsSimpleTextItem*> labels;
    for (qsizetype i = 0; i < bars.size(); ++i) {
        auto* label = new QGraphicsSimpleTextItem(bars.at(i).value_label, chart);
        label->setBrush(Qt::white);
        label->setFont(chart_font(10, true));
        labels << label;
    }
    auto place = [chart, series, bars, labels, largest] {
        for (qsizetype i = 0; i < labels.size(); ++i) {
            const QPointF at = chart->mapToPosition(QPointF(bars.at(i).megabytes + 0.01 * largest, i), series);
            labels.at(i)->setPos(at.x(), at.y() - labels.at(i)->boundingRect().height() / 2);
        }
    };
    QObject::connect(chart, &QChart::plotAreaChanged, chart, place);
    return chart;
}

QChart* build_timeline_chart(const QList<TimelinePoint>& points) {
    QChart* chart = make_dark_chart();
    chart->setPlotAreaBackgroundPen(QPen(frame_color, 1));
    auto* line = new QLineSeries;
    auto* zero = new QLineSeries;
    auto* markers = new QScatterSeries;
    double largest = 0;
    for (qsizetype i = 0; i < points.size(); ++i) {
        const double y = static_cast<double>(points.at(i).files);
        line->append(static_cast<qreal>(i), y);
        zero->append(static_cast<qreal>(i), 0);
        markers->append(static_cast<qreal>(i), y);
        largest = std::max(largest, y);
    }
    auto* area = new QAreaSeries(line, zero);
    // The chart owns the series added to it, but the area only points at its baseline, which
    // is never added; parented to the area, it goes when the chart is replaced.
    zero->setParent(area);
    chart->addSeries(area);
    chart->addSeries(line);
    chart->addSeries(markers);
    QColor fill(0x00, 0x78, 0xd7);
    fill.setAlphaF(0.3);
    area->setBrush(fill);
    area->setPen(Qt::NoPen);
    line->setPen(QPen(QColor(0x00, 0x78, 0xd7), 3));
    markers->setMarkerShape(QScatterSeries::MarkerShapeCircle);
    markers->setMarkerSize(7);
    markers->setBrush(QColor(0x00, 0xa2, 0xe8));
    markers->setPen(QPen(Qt::white, 2));

    auto* x_axis = new QCategoryAxis;
    x_axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    for (const int tick : tick_positions(points.size()))
        x_axis->append(points.at(tick).date, tick);
    const double pad = std::max(0.5, 0.05 * static_cast<double>(points.size() - 1));
    x_axis->setRange(-pad, static_cast<double>(points.size() - 1) + pad);
    auto* y_axis = new QValueAxis;
    chart->addAxis(x_axis, Qt::AlignBottom);
    chart->addAxis(y_axis, Qt::AlignLeft);
    for (QAbstractSeries* series : std::initializer_list<QAbstractSeries*>{area, line, markers}) {
        series->attachAxis(x_axis);
        series->attachAxis(y_axis);
    }
    style_value_axis(x_axis, QCoreApplication::translate("ordivane::ui::VisualAnalytics", "Date"), true);
    style_value_axis(y_axis, QCoreApplication::translate("ordivane::ui::VisualAnalytics", "Files Organized"), true);
    x_axis->setLabelsAngle(-45);
    // Qt elides a category label to the room between two ticks, which with a date at every
    // tick leaves "20..."; slanted, the whole dates fit side by side.
    x_axis->setTruncateLabels(false);
    set_ticks(y_axis, largest * 1.1, 1.0);
    return chart;
}

} // namespace ordivane::ui
