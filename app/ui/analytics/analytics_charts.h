// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// The dashboard's three Qt Charts figures in the dark style, and the view that shows either a
// figure or a centred empty-state text. A new chart is built completely before it replaces the
// shown one, so a failure while building leaves the previous figure on screen.

#include "app/ui/analytics/analytics_figures.h"

#include <QtCharts/QChartView>

namespace ordivane::ui {

class ChartPanel final : public QChartView {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChartPanel)

public:
    explicit ChartPanel(QWidget* parent = nullptr);

    // Takes ownership of `chart` and drops the one shown before.
    void show_chart(QChart* chart);
    // The text of the empty state on screen; empty while a figure is shown.
    QString empty_text() const;

    QSize sizeHint() const override { return {700, 350}; }
};

QChart* build_category_chart(const QList<PieWedge>& wedges);
QChart* build_storage_chart(const QList<StorageBar>& bars);
QChart* build_timeline_chart(const QList<TimelinePoint>& points);
// No axes, only `text` centred in the chart area.
QChart* build_empty_chart(const QString& text);

} // namespace ordivane::ui
