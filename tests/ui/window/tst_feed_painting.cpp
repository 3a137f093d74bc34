// SPDX-License-Identifier: LicenseRef-Proprietary
// The activity feed's kept pictures and sizes: a list drawn through them looks exactly like one
// drawn afresh, also after lines change, rows are selected and the list is resized (a stale
// picture would show an old text or state); and the feed's painting, put off while lines come
// in quick succession, is never put off for good.

#include "app/ui/common/theme.h"
#include "app/ui/window/cached_line_delegate.h"
#include "tests/support/window_fixture.h"

#include <QApplication>
#include <QListWidget>
#include <QStyledItemDelegate>
#include <QtTest>

using namespace ordivane;

namespace {

// The largest difference of one colour channel between two pictures of the same size.
int largest_difference(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) {
        return 256;
    }
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    int largest = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int column = 0; column < x.width(); ++column) {
            largest = std::max({largest, std::abs(qRed(p[column]) - qRed(q[column])),
                                std::abs(qGreen(p[column]) - qGreen(q[column])),
                                std::abs(qBlue(p[column]) - qBlue(q[column]))});
        }
    }
    return largest;
}

struct TwoLists {
    QListWidget cached;
    QListWidget plain;

    TwoLists() {
        cached.setItemDelegate(new ui::CachedLineDelegate(&cached));
        for (QListWidget* list : {&cached, &plain}) {
            list->setAlternatingRowColors(true);
            list->resize(520, 240);
            for (int i = 0; i < 12; ++i) {
                list->addItem(QStringLiteral("[12:00:%1] ✅ report_%1.pdf (1.00 KB) → Moved to Documents 📄").arg(i));
            }
        }
    }
    template <typename F> void both(F&& change) {
        change(cached);
        change(plain);
    }
    int difference() { return largest_difference(cached.grab().toImage(), plain.grab().toImage()); }
};

} // namespace

class TestFeedPainting final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        QApplication::setStyle(QStringLiteral("Fusion"));
        ui::apply_default_font(*qApp);
        ui::apply_dark_theme(*qApp);
    }
    void kept_pictures_match_fresh_ones();
    void kept_sizes_follow_text_and_font();
    void feed_painting_is_only_put_off();
};

void TestFeedPainting::kept_pictures_match_fresh_ones() {
    TwoLists lists;
    // Grey-scale text drawn over a transparent picture and then copied may round one step
    // differently from text drawn straight onto the row.
    constexpr int rounding = 2;
    QVERIFY2(lists.difference() <= rounding, qPrintable(QString::number(lists.difference())));
    // Drawn a second time from the kept pictures.
    QVERIFY2(lists.difference() <= rounding, qPrintable(QString::number(lists.difference())));

    lists.both([](QListWidget& list) { list.setCurrentRow(4); });
    QVERIFY2(lists.difference() <= rounding, qPrintable(QString::number(lists.difference())));

    lists.both([](QListWidget& list) {
        list.insertItem(0, QStringLiteral("[12:01:00] ❌ new.txt → Permission denied"));
        list.item(3)->setText(QStringLiteral("[12:01:01] 🔄 changed line"));
    });
    QVERIFY2(lists.difference() <= rounding, qPrintable(QString::number(lists.difference())));

    lists.both([](QListWidget& list) { list.resize(300, 200); });
    QVERIFY2(lists.difference() <= rounding, qPrintable(QString::number(lists.difference())));

    // A real change is seen: the check above can fail.
    lists.cached.item(5)->setText(QStringLiteral("something else entirely"));
    QVERIFY(lists.difference() > rounding);
}

void TestFeedPainting::kept_sizes_follow_text_and_font() {
    QListWidget list;
    ui::CachedLineDelegate delegate;
    list.setItemDelegate(&delegate);
    list.addItem(QStringLiteral("✅ short.txt"));
    list.addItem(QStringLiteral("✅ a much longer name of a file.txt → Moved to Documents"));
    QStyleOptionViewItem option;
    option.initFrom(&list);
    const QModelIndex first = list.model()->index(0, 0);
    const QModelIndex second = list.model()->index(1, 0);
    QStyledItemDelegate fresh;

    QCOMPARE(delegate.sizeHint(option, first), fresh.sizeHint(option, first));
    QCOMPARE(delegate.sizeHint(option, second), fresh.sizeHint(option, second));
    QVERIFY(delegate.sizeHint(option, second).width() > delegate.sizeHint(option, first).width());
    // Asked again, from what was kept.
    QCOMPARE(delegate.sizeHint(option, first), fresh.sizeHint(option, first));

    list.item(0)->setText(QStringLiteral("✅ short.txt, now with a longer text"));
    QCOMPARE(delegate.sizeHint(option, first), fresh.sizeHint(option, first));
    QFont larger = list.font();
    larger.setPointSize(larger.pointSize() * 2);
    list.item(1)->setFont(larger);
    QCOMPARE(delegate.sizeHint(option, second), fresh.sizeHint(option, second));
    list.setItemDelegate(nullptr);
}

void TestFeedPainting::feed_painting_is_only_put_off() {
    test::WindowFixture f;
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    auto* list = f.child<QListWidget>("activity_list");
    for (int i = 0; i < 20; ++i) {
        f.window->log_activity(QStringLiteral("✅ file%1.txt → Moved to Documents").arg(i));
        // Every line is in the list at once, newest first.
        QCOMPARE(list->item(0)->text().mid(11), QStringLiteral("✅ file%1.txt → Moved to Documents").arg(i));
    }
    QTRY_VERIFY_WITH_TIMEOUT(list->viewport()->updatesEnabled(), 5000);
    QCOMPARE(list->count(), 20);

    // Lines coming later get painted again too.
    f.window->log_activity(QStringLiteral("⏸️ Monitoring stopped"));
    QVERIFY(!list->viewport()->updatesEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(list->viewport()->updatesEnabled(), 5000);
}

QTEST_MAIN(TestFeedPainting)
#include "tst_feed_painting.moc"
