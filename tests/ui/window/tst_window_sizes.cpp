// SPDX-License-Identifier: LicenseRef-Proprietary
// The window at its smallest allowed size and at its default size, laid out offscreen: no tab
// squeezes a widget below the size it needs (a tab that does not fit scrolls instead), the
// Tables sub-tab shows its six metrics whole, and the activity feed shows more than a handful
// of lines.

#include "app/ui/common/theme.h"
#include "tests/support/window_fixture.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QHeaderView>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>

using namespace ordivane;

namespace {

// Widgets shown in `root` whose layout gave them less than they need, as
// "objectName/class WxH < WxH". Widgets inside a scroll area's viewport are judged by the
// area's own content widget: that is what scrolls.
QStringList squeezed(QWidget* root) {
    QStringList out;
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* w : widgets) {
        if (!w->isVisibleTo(root) || w->parentWidget() == nullptr || w->parentWidget()->layout() == nullptr ||
            w->parentWidget()->layout()->indexOf(w) < 0) {
            continue; // only widgets a layout places
        }
        // What the layout must give it: the size hint where the policy does not let it shrink.
        const QSizePolicy policy = w->sizePolicy();
        const QSize hint = QSize((policy.horizontalPolicy() & QSizePolicy::ShrinkFlag) ? w->minimumSizeHint().width()
                                                                                       : w->sizeHint().width(),
                                 (policy.verticalPolicy() & QSizePolicy::ShrinkFlag) ? w->minimumSizeHint().height()
                                                                                     : w->sizeHint().height())
                               .expandedTo(w->minimumSize());
        const QSize size = w->size();
        if ((hint.width() > 0 && size.width() < hint.width()) || (hint.height() > 0 && size.height() < hint.height())) {
            out << QStringLiteral("%1/%2 %3x%4 < %5x%6")
                       .arg(w->objectName(), QString::fromLatin1(w->metaObject()->className()))
                       .arg(size.width())
                       .arg(size.height())
                       .arg(hint.width())
                       .arg(hint.height());
        }
    }
    return out;
}

// Scroll areas in `root` whose content is larger than their viewport in a direction they do
// not scroll: the rest of the content cannot be reached.
QStringList cut_off(QWidget* root) {
    QStringList out;
    for (QScrollArea* area : root->findChildren<QScrollArea*>()) {
        if (!area->isVisibleTo(root) || area->widget() == nullptr) {
            continue;
        }
        const QSize content = area->widget()->size();
        const QSize viewport = area->viewport()->size();
        if (content.width() > viewport.width() && area->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff) {
            out << QStringLiteral("%1: %2 px wide in %3 px, no horizontal scrolling")
                       .arg(area->widget()->objectName())
                       .arg(content.width())
                       .arg(viewport.width());
        }
        if (content.height() > viewport.height() && area->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff) {
            out << QStringLiteral("%1: %2 px high in %3 px, no vertical scrolling")
                       .arg(area->widget()->objectName())
                       .arg(content.height())
                       .arg(viewport.height());
        }
    }
    return out;
}

void lay_out(QWidget& window, QSize size) {
    window.resize(size);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.size(), size);
    // The queued layout requests of every page.
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
}

} // namespace

class TestWindowSizes final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Sizes depend on the style and its sheet: the application's own, as main() sets them.
    void initTestCase() {
        QApplication::setStyle(QStringLiteral("Fusion"));
        ui::apply_default_font(*qApp);
        ui::apply_dark_theme(*qApp);
    }
    void every_tab_fits_data();
    void every_tab_fits();
    void tables_show_every_metric_data();
    void tables_show_every_metric();
    void feed_shows_more_than_four_lines();
};

void TestWindowSizes::every_tab_fits_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("minimum") << QSize(960, 600);
    QTest::newRow("default") << QSize(1200, 800);
}

void TestWindowSizes::every_tab_fits() {
    QFETCH(QSize, size);
    test::WindowFixture f;
    QCOMPARE(f.window->minimumSize(), QSize(960, 600));
    auto* tabs = f.child<QTabWidget>("tabs");
    auto* analytics_tabs = f.child<QTabWidget>("analytics_tabs");
    lay_out(*f.window, size);
    QStringList problems;
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        const int sub_tabs = i == ui::MainWindow::ANALYTICS_TAB ? analytics_tabs->count() : 1;
        for (int j = 0; j < sub_tabs; ++j) {
            if (i == ui::MainWindow::ANALYTICS_TAB) {
                analytics_tabs->setCurrentIndex(j);
            }
            lay_out(*f.window, size);
            for (const QString& problem : squeezed(tabs->currentWidget()) + cut_off(tabs->currentWidget())) {
                problems << tabs->tabText(i) + QStringLiteral(": ") + problem;
            }
        }
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

void TestWindowSizes::tables_show_every_metric_data() {
    every_tab_fits_data();
}

void TestWindowSizes::tables_show_every_metric() {
    QFETCH(QSize, size);
    test::WindowFixture f;
    // The metrics exist once a run has been prepared.
    f.child<QLineEdit>("folder_input")->setText(f.sandbox.make_dir(QStringLiteral("watch")));
    f.window->start_monitoring();
    f.window->stop_monitoring();
    f.window->update_analytics();
    auto* table = f.child<QTableWidget>("stats_table");
    // The tables are filled from a read of the store off the window's thread.
    QTRY_COMPARE_WITH_TIMEOUT(table->rowCount(), 6, 20000);

    f.child<QTabWidget>("tabs")->setCurrentIndex(ui::MainWindow::ANALYTICS_TAB);
    auto* analytics_tabs = f.child<QTabWidget>("analytics_tabs");
    analytics_tabs->setCurrentWidget(f.child<QWidget>("stats_tables_page"));
    lay_out(*f.window, size);

    const QRect viewport = table->viewport()->rect();
    const QStringList page_problems = squeezed(f.child<QWidget>("stats_tables_page"));
    QVERIFY2(page_problems.isEmpty(), qPrintable(page_problems.join(QLatin1Char('\n'))));
    for (int row = 0; row < table->rowCount(); ++row) {
        const QRect cell = table->visualRect(table->model()->index(row, 0));
        QVERIFY2(viewport.contains(cell), qPrintable(QStringLiteral("row %1 (%2) at %3,%4 %5x%6 outside 0,0 %7x%8")
                                                         .arg(row)
                                                         .arg(table->item(row, 0)->text())
                                                         .arg(cell.x())
                                                         .arg(cell.y())
                                                         .arg(cell.width())
                                                         .arg(cell.height())
                                                         .arg(viewport.width())
                                                         .arg(viewport.height())));
    }
    // Every metric name on one line, in full.
    QVERIFY(!table->wordWrap());
    const int needed = static_cast<const QAbstractItemView*>(table)->sizeHintForColumn(0);
    QVERIFY2(table->columnWidth(0) >= needed,
             qPrintable(QStringLiteral("%1 < %2").arg(table->columnWidth(0)).arg(needed)));
}

void TestWindowSizes::feed_shows_more_than_four_lines() {
    test::WindowFixture f;
    for (int i = 0; i < 30; ++i) {
        f.window->log_activity(QStringLiteral("✅ file%1.pdf (1.00 KB) → Moved to Documents").arg(i));
    }
    lay_out(*f.window, QSize(1200, 800));
    auto* list = f.child<QListWidget>("activity_list");
    const QRect viewport = list->viewport()->rect();
    int whole = 0;
    for (int i = 0; i < list->count(); ++i) {
        whole += viewport.contains(list->visualItemRect(list->item(i))) ? 1 : 0;
    }
    QVERIFY2(whole > 4, qPrintable(QString::number(whole)));
}

QTEST_MAIN(TestWindowSizes)
#include "tst_window_sizes.moc"
