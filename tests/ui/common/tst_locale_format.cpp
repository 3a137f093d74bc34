// SPDX-License-Identifier: LicenseRef-Proprietary
// Numbers and dates in the user's conventions; English and C keep the window's fixed forms.

#include "app/ui/common/locale_format.h"

#include <QtTest>

using namespace ordivane::ui;

// Checks how the locale_format functions write fixed numbers and dates under four locales. Each
// row of forms_data pairs a locale with the texts it should give. The functions take no locale
// argument, so forms() makes the row's locale the process default before it calls them.
class TestLocaleFormat final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this slot by its name after every row, so no row leaves its locale to the
    // next.
    void cleanup() { QLocale::setDefault(QLocale::c()); }
    void forms_data();
    void forms();
};

void TestLocaleFormat::forms_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<bool>("english");
    QTest::addColumn<QString>("decimal");
    QTest::addColumn<QString>("grouped");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("date_time");
    // English, whichever country, reads like the C locale the tests run in.
    QTest::newRow("C") << QLocale::c() << true << "1234.6"
                       << "1,234,567"
                       << "2025-01-31"
                       << "2025-01-31 14:05";
    QTest::newRow("en_GB") << QLocale(QLocale::English, QLocale::UnitedKingdom) << true << "1234.6"
                           << "1,234,567"
                           << "2025-01-31"
                           << "2025-01-31 14:05";
    QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany) << false << "1.234,6"
                           << "1.234.567"
                           << "31.01.25"
                           << "31.01.25 14:05";
    // U+202F is the narrow no-break space between French digit groups; the escape keeps it visible
    // here.
    QTest::newRow("fr_FR") << QLocale(QLocale::French, QLocale::France) << false << QStringLiteral("1\u202F234,6")
                           << QStringLiteral("1\u202F234\u202F567") << "31/01/2025"
                           << "31/01/2025 14:05";
}

void TestLocaleFormat::forms() {
    QFETCH(QLocale, locale);
    QLocale::setDefault(locale);
    QTEST(locale_format::english_forms(), "english");
    // 1234.56 rounds up to 1234.6, which German writes as 1.234,6.
    QTEST(locale_format::decimal(1234.56, 1), "decimal");
    QTEST(locale_format::grouped(1234567), "grouped");
    QTEST(locale_format::date(QDate(2025, 1, 31)), "date");
    // The pattern shapes the English rows only: de_DE gives 31.01.25 14:05 in spite of it.
    QTEST(locale_format::date_time(QDateTime(QDate(2025, 1, 31), QTime(14, 5, 9)), QStringLiteral("yyyy-MM-dd HH:mm")),
          "date_time");
}

QTEST_GUILESS_MAIN(TestLocaleFormat)
#include "tst_locale_format.moc"
