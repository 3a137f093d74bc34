// SPDX-License-Identifier: LicenseRef-Proprietary
// The history dialog's tables, search and export over a real store file.
#include "app/core/common/clock.h"
#include "app/core/database/database.h"
#include "app/ui/history/history_viewer.h"
#include "tests/support/log_capture.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/test_sandbox.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

using namespace ordivane;
using ui::HistoryViewer;

namespace {

// Exercises the history dialog end to end: each test that needs data writes rows into its own
// sandboxed store, builds a HistoryViewer on it and compares the tables, labels and dialog
// requests with literal texts. The dialog starts loading when it is constructed and its answers
// arrive through the event loop, so a test has to wait, with loaded() or a QTRY macro, before it
// reads a table. The store's clock is fixed and stepped by hand, which makes times and row order
// exact. HeldLoader stops the loader at the start of a load, so that tests can act while a query
// is under way.
std::chrono::system_clock::time_point local_time(int y, int mo, int d, int h, int mi, int s, int micros = 0) {
    // Read as local time, so the digits passed in are the ones expected back in the cells,
    // whatever time zone the machine runs in.
    const QDateTime at(QDate(y, mo, d), QTime(h, mi, s), Qt::LocalTime);
    // QDateTime resolves no finer than milliseconds, so the microseconds are added to the
    // converted time point; 123456 here becomes the fraction .123456 in a recorded timestamp.
    return std::chrono::system_clock::time_point(std::chrono::milliseconds(at.toMSecsSinceEpoch())) +
           std::chrono::microseconds(micros);
}

// A store in a private folder whose clock moves one second per recorded row, so "newest
// first" is well defined.
struct Store {
    // Members are built in the order they are declared: the database needs the sandbox path and
    // the clock, so both must stay above it. Destruction runs the other way, which closes the
    // database before its folder and clock go.
    test::TestSandbox sandbox;
    // The first row recorded is stamped 2025-01-31 14:05:09.123456, and the literal times expected
    // in the tests count on from there.
    FixedClock clock{local_time(2025, 1, 31, 14, 5, 9, 123456)};
    Database db{sandbox.path(QStringLiteral("data/file_organizer.db")), clock};
    // Stands in for real message boxes and file choosers; tests queue answers in it and read back
    // what the dialog asked for.
    test::ScriptedDialogs dialogs;

    // Records a successful move that keeps the file's name, from <from_folder>/<name> to
    // out/<category>/<name>. Just the row is written; no file is created at either path. The
    // result is the row's id, needed by a test that later undoes it.
    qint64 organized(const QString& name, const QString& from_folder, const QString& category, qint64 size = 1024) {
        const qint64 id = db.log_operation(name, sandbox.path(from_folder + u'/' + name),
                                           sandbox.path(QStringLiteral("out/") + category + u'/' + name), category,
                                           QStringLiteral("organize"), size);
        // Stepping after the write gives the first row the clock's starting time and puts each
        // later row one second behind the one before, so no two rows written this way tie for
        // newest.
        clock.advance(std::chrono::seconds(1));
        return id;
    }
    // Records an attempt that did not succeed: destination and category are empty, the success
    // flag is false and a reason is given. Such a row appears in search results but not in the
    // list of undoable operations.
    qint64 failed(const QString& name, const QString& from_folder, qint64 size) {
        const qint64 id =
            db.log_operation(name, sandbox.path(from_folder + u'/' + name), QString(), QString(),
                             QStringLiteral("organize"), size, std::nullopt, false, QStringLiteral("Error: disk full"));
        clock.advance(std::chrono::seconds(1));
        return id;
    }
};

// Gives an empty string both for a cell without an item and for one whose text is empty, so a test
// that cares about the difference must look at the item or the cell widget itself.
QString cell(const QTableWidget* table, int row, int column) {
    const QTableWidgetItem* item = table->item(row, column);
    return item ? item->text() : QString();
}

// Reads one column from top to bottom, so comparing it with a list checks the row count, the
// contents and the sort order at once.
QStringList column(const QTableWidget* table, int c) {
    QStringList out;
    for (int row = 0; row < table->rowCount(); ++row) {
        out << cell(table, row, c);
    }
    return out;
}

// Expects a header item in each column, since the item is used without a null check.
QStringList headers(const QTableWidget* table) {
    QStringList out;
    for (int c = 0; c < table->columnCount(); ++c) {
        out << table->horizontalHeaderItem(c)->text();
    }
    return out;
}

// The filenames of the rows that carry an Undo button, checking the button's text on the way.
QStringList rows_with_button(const QTableWidget* table) {
    QStringList out;
    for (int row = 0; row < table->rowCount(); ++row) {
        // Column 6 is "Actions". The cast gives null both for a cell without a widget and for a
        // widget that is not a push button, so either way the row is left out.
        if (auto* button = qobject_cast<QPushButton*>(table->cellWidget(row, 6))) {
            if (button->text() == QStringLiteral("↩️ Undo")) {
                // Adds the text of the Filename column, which for a renamed file also holds the
                // new name, as in "a.txt → a_1.txt".
                out << cell(table, row, 1);
            }
        }
    }
    return out;
}

// Types the text key by key, so the dialog sees one edit per character as it would from a user. It
// returns without waiting for an answer; callers wait for search_pending() to turn false before
// they read the table.
void type_search(HistoryViewer& viewer, const QString& text) {
    viewer.search_box()->clear();
    QTest::keyClicks(viewer.search_box(), text);
}

// Waits until every answer the dialog has asked for is in its tables.
[[nodiscard]] bool loaded(const HistoryViewer& viewer) {
    // qWaitFor keeps the event loop running between checks, which the answers need in order to
    // arrive. It gives up after 30 seconds and returns false, hence the nodiscard on the function:
    // an ignored result would let a test read half-filled tables.
    return QTest::qWaitFor([&viewer] { return !viewer.loading(); }, 30000);
}

// Tests isHidden() and not isVisible(), because a label on a tab that is not in front is invisible
// without having been hidden. A label that cannot be found counts as not shown.
bool loading_shown(const HistoryViewer& viewer, const char* label_name) {
    const auto* label = viewer.findChild<QLabel*>(QLatin1String(label_name));
    return label && !label->isHidden() && label->text() == QStringLiteral("Loading...");
}

// Holds the dialog's loader inside each load it starts until the test lets it go, and records
// the thread the loads run on.
class HeldLoader {
public:
    // Attach it after the loads that should run freely have finished: from here on each load that
    // starts is counted and blocks until release() is called.
    explicit HeldLoader(HistoryViewer& viewer) {
        connection_ = QObject::connect(
            viewer.loader(), &ui::HistoryLoader::load_started, viewer.loader(),
            [this] {
                // The thread is stored before the counter goes up, so a test that has seen
                // started() reach 1 can rely on thread() being set.
                thread_ = QThread::currentThread();
                ++started_;
                // Bounded, so a failing test cannot hang the suite.
                gate_.tryAcquire(1, 60000);
            },
            Qt::DirectConnection);
    }
    // Disconnects first, so later loads are not held, then hands out far more permits than a test
    // uses, so that a load still waiting goes on at once and does not sit out its 60 seconds.
    ~HeldLoader() {
        QObject::disconnect(connection_);
        gate_.release(1000);
    }
    Q_DISABLE_COPY_MOVE(HeldLoader)

    int started() const { return started_; }
    // Null until a first load has started.
    QThread* thread() const { return thread_; }
    // Lets one load through. Permits add up in the semaphore, so a release made before a load
    // starts is not lost: that load then passes without waiting.
    void release() { gate_.release(); }

private:
    // Kept so that the destructor can disconnect by handle. That also works once the connection
    // has gone with its loader, when disconnect() merely returns false.
    QMetaObject::Connection connection_;
    QSemaphore gate_;
    // Both values are written in the loader's thread and polled from the test's thread, so they
    // have to be atomic.
    std::atomic<int> started_{0};
    std::atomic<QThread*> thread_{nullptr};
};

} // namespace

// Qt Test runs each private slot as a test, except that a slot named like another with _data added
// supplies the rows for that other one. Tests share no members here; those that need a store build
// their own, so none depends on what an earlier one left behind.
class TestHistoryViewer final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cell_texts_data();
    void cell_texts();
    void layout_and_texts();
    void empty_store_shows_empty_tables();
    void row_cells_of_an_organized_file();
    void file_cell_names_a_renamed_file_data();
    void file_cell_names_a_renamed_file();
    void renamed_rows_tell_apart();
    void search_versus_undoable_list();
    void lists_load_older_rows_on_scroll_data();
    void lists_load_older_rows_on_scroll();
    void failed_attempt_found_by_search();
    void undone_rows_lose_their_button();
    void only_the_newest_request_is_shown_data();
    void only_the_newest_request_is_shown();
    void refresh_ignores_the_search_text();
    void statistics_tab();
    void sessions_tab();
    void export_to_chosen_file_data();
    void export_to_chosen_file();
    void loading_state_until_the_answer();
    void queries_run_off_the_gui_thread();
    void requests_during_a_load_collapse_into_one();
    void closing_while_a_load_runs();
};

// One table serves four formatting functions. The kind selects the function; size rows fill in
// bytes and leave input empty, while the other rows use input and pass 0 bytes.
void TestHistoryViewer::cell_texts_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("input");
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("expected");
    // The time rows are read on 2025-01-31.
    QTest::newRow("today's time with fraction") << "time"
                                                << "2025-01-31T14:05:09.123456" << qint64(0) << "14:05:09";
    QTest::newRow("today's time without fraction") << "time"
                                                   << "2025-01-31T14:05:09" << qint64(0) << "14:05:09";
    // One second before midnight of the previous day: a single day's difference is enough to bring
    // the date in. The T turns into a space and the fraction is cut off, so 23:59:59.5 is not
    // rounded up.
    QTest::newRow("an earlier day shows its date") << "time"
                                                   << "2025-01-30T23:59:59.5" << qint64(0) << "2025-01-30 23:59:59";
    // Same day and month as the reference date, so a comparison that left out the year would
    // wrongly show the bare time.
    QTest::newRow("another year shows its date") << "time"
                                                 << "2024-01-31T08:00:00" << qint64(0) << "2024-01-31 08:00:00";
    // This is the reference day too, yet the date stays, because a text without the T separator is
    // passed through as it is.
    QTest::newRow("time without T is kept whole") << "time"
                                                  << "2025-01-31 14:05:09" << qint64(0) << "2025-01-31 14:05:09";
    QTest::newRow("folder of a watched file") << "folder"
                                              << "/home/u/Inbox/report.pdf" << qint64(0) << "Inbox";
    QTest::newRow("nested category shows innermost") << "folder"
                                                     << "/out/Finance/Invoices/a.pdf" << qint64(0) << "Invoices";
    // The folder above the file is the root, which has no name to show, so the cell stays empty.
    QTest::newRow("file in the root folder") << "folder"
                                             << "/a.pdf" << qint64(0) << "";
    QTest::newRow("no destination") << "folder"
                                    << "" << qint64(0) << "";
    QTest::newRow("size zero") << "size"
                               << "" << qint64(0) << "0.00 KB";
    QTest::newRow("a small file in KB") << "size"
                                        << "" << qint64(1536) << "1.50 KB";
    // 1048575 / 1024 is 1023.999, which rounds to 1024.00. The unit is chosen from the byte count
    // before rounding, so the result is not turned into 1.00 MB.
    QTest::newRow("just below one MB stays in KB") << "size"
                                                   << "" << qint64(1048575) << "1024.00 KB";
    QTest::newRow("one MB") << "size"
                            << "" << qint64(1048576) << "1.00 MB";
    QTest::newRow("size one and a half MB") << "size"
                                            << "" << qint64(1572864) << "1.50 MB";
    // A third of a MB is 349525 bytes in integer division, so the input is 10835285 bytes; divided
    // by 1048576 that is 10.333, shown as 10.33.
    QTest::newRow("size rounds to two decimals") << "size"
                                                 << "" << qint64(10 * 1048576 + 1048576 / 3) << "10.33 MB";
    QTest::newRow("failure with its reason") << "failure"
                                             << "Error: disk full" << qint64(0) << "Failed: Error: disk full";
    QTest::newRow("failure without a recorded reason") << "failure"
                                                       << "" << qint64(0) << "Failed";
}

// Passes a fixed reference date to time_text, so the rows give the same result on whatever day the
// suite runs.
void TestHistoryViewer::cell_texts() {
    QFETCH(QString, kind);
    QFETCH(QString, input);
    QFETCH(qint64, bytes);
    QFETCH(QString, expected);
    const QString actual =
        kind == u"time"     ? ui::history_cells::time_text(input, QDate(2025, 1, 31))
        : kind == u"folder" ? ui::history_cells::folder_name(input)
        : kind == u"failure"
            ? ui::history_cells::failure_text(input.isEmpty() ? std::nullopt : std::optional<QString>(input))
            : ui::history_cells::size_text(bytes);
    QCOMPARE(actual, expected);
}

// Runs on an empty store, so no row adds its own Undo button to the ones listed near the end.
// Apart from the focus steps, the checks need no waiting, because the widgets exist as soon as the
// dialog is constructed.
void TestHistoryViewer::layout_and_texts() {
    Store store;
    HistoryViewer viewer(store.db, store.dialogs);
    QCOMPARE(viewer.windowTitle(), QStringLiteral("Operation History & Undo"));
    QCOMPARE(viewer.geometry(), QRect(100, 100, 1000, 600));

    const auto labels = viewer.findChildren<QLabel*>();
    // The title is looked up by its text, so this search also proves the wording; a changed title
    // fails at the check for end().
    const auto title = std::find_if(labels.begin(), labels.end(), [](QLabel* l) {
        return l->text() == QStringLiteral("📜 File Organization History");
    });
    QVERIFY(title != labels.end());
    QCOMPARE((*title)->font().family(), QStringLiteral("Segoe UI"));
    QCOMPARE((*title)->font().pointSize(), 16);
    QVERIFY((*title)->font().bold());
    // "Search:" with Alt+S, the search box as its buddy; Ctrl+F goes there from anywhere.
    const auto search =
        std::find_if(labels.begin(), labels.end(), [](QLabel* l) { return l->text() == QStringLiteral("&Search:"); });
    QVERIFY(search != labels.end());
    QCOMPARE((*search)->buddy(), viewer.search_box());
    viewer.show();
    // A shortcut is delivered only to an active window, so the key press below must wait until the
    // window system has activated the dialog.
    QVERIFY(QTest::qWaitForWindowActive(&viewer));
    // Puts another tab in front and text in the box, so Ctrl+F has visible work to do: bring back
    // tab 0, move the focus to the box and select what is in it.
    viewer.tabs()->setCurrentIndex(2);
    viewer.search_box()->setText(QStringLiteral("abc"));
    QTest::keyClick(&viewer, Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(viewer.tabs()->currentIndex(), 0);
    // Polled, since a change of focus may need a few turns of the event loop.
    QTRY_VERIFY(viewer.search_box()->hasFocus());
    QCOMPARE(viewer.search_box()->selectedText(), QStringLiteral("abc"));

    QTabWidget* tabs = viewer.tabs();
    QCOMPARE(tabs->count(), 3);
    QCOMPARE(tabs->tabText(0), QStringLiteral("Recent Operations"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("Statistics"));
    QCOMPARE(tabs->tabText(2), QStringLiteral("Sessions"));

    QCOMPARE(viewer.search_box()->placeholderText(), QStringLiteral("Enter filename to search..."));
    QCOMPARE(headers(viewer.history_table()),
             (QStringList{"Time", "Filename", "From", "To", "Category", "Size", "Actions"}));
    QVERIFY(viewer.history_table()->alternatingRowColors());
    QCOMPARE(headers(viewer.stats_table()), (QStringList{"Category", "Files", "Total Size", "Duplicates", "Errors"}));
    QCOMPARE(headers(viewer.sessions_table()),
             (QStringList{"Start Time", "End Time", "Mode", "Watch Folder", "Files Processed"}));
    // With the last section stretched, the final column takes up whatever width is left, which is
    // why the column width checks elsewhere can leave it out.
    for (QTableWidget* table : {viewer.history_table(), viewer.stats_table(), viewer.sessions_table()}) {
        QVERIFY(table->horizontalHeader()->stretchLastSection());
    }
    QCOMPARE(viewer.info_label()->styleSheet(), QStringLiteral("color: #888888;"));

    QStringList button_texts;
    // The order expected below is the order in which findChildren walks the dialog's child
    // objects, so creating or parenting the buttons in another order changes this list.
    for (QPushButton* b : viewer.findChildren<QPushButton*>()) {
        button_texts << b->text();
    }
    QCOMPARE(button_texts, (QStringList{"↩️ Undo this run", "🔄 Refresh", "📤 Export Data", "Close"}));

    viewer.show();
    viewer.findChild<QPushButton*>(QStringLiteral("close_button"))->click();
    QVERIFY(!viewer.isVisible());
    // QDialog starts with the result 0, which is Rejected, so Accepted shows that the Close button
    // set it.
    QCOMPARE(viewer.result(), int(QDialog::Accepted));
}

// An empty history is a normal state: the counter says 0 and no message box is asked for. The
// dialog is never shown here, which also proves that loading starts with construction and not with
// the first show.
void TestHistoryViewer::empty_store_shows_empty_tables() {
    Store store;
    HistoryViewer viewer(store.db, store.dialogs);
    QVERIFY(loaded(viewer));
    QCOMPARE(viewer.info_label()->text(), QStringLiteral("Showing 0 operations"));
    QCOMPARE(viewer.history_table()->rowCount(), 0);
    QCOMPARE(viewer.stats_table()->rowCount(), 0);
    QCOMPARE(viewer.sessions_table()->rowCount(), 0);
    QVERIFY(store.dialogs.requests().isEmpty());
}

void TestHistoryViewer::row_cells_of_an_organized_file() {
    Store store;
    // 3 * 1048576 / 2 is 1572864 bytes, exactly 1.50 MB. The nested category makes two columns
    // differ: "To" shows the innermost folder, Invoices, and "Category" the whole
    // Finance/Invoices.
    store.organized(QStringLiteral("invoice.pdf"), QStringLiteral("Inbox"), QStringLiteral("Finance/Invoices"),
                    3 * 1048576 / 2);
    HistoryViewer viewer(store.db, store.dialogs);
    QVERIFY(loaded(viewer));
    const QTableWidget* table = viewer.history_table();
    QCOMPARE(table->rowCount(), 1);
    const QStringList cells{cell(table, 0, 0), cell(table, 0, 1), cell(table, 0, 2),
                            cell(table, 0, 3), cell(table, 0, 4), cell(table, 0, 5)};
    // Recorded on 2025-01-31, which is not today: the date is shown with the time.
    QCOMPARE(cells,
             (QStringList{"2025-01-31 14:05:09", "invoice.pdf", "Inbox", "Invoices", "Finance/Invoices", "1.50 MB"}));
    QCOMPARE(rows_with_button(table), QStringList{"invoice.pdf"});
    // A screen reader names the button by what it undoes, without the emoji.
    QCOMPARE(table->cellWidget(0, 6)->accessibleName(), QStringLiteral("Undo invoice.pdf"));
    // No text is cut short by its column.
    for (int col = 0; col < cells.size(); ++col) {
        // Measured with the table's own font and strictly greater, because a cell also needs some
        // room around its text.
        QVERIFY2(table->columnWidth(col) > table->fontMetrics().horizontalAdvance(cells.at(col)),
                 qPrintable(cells.at(col)));
    }
    QCOMPARE(viewer.info_label()->text(), QStringLiteral("Showing 1 operations"));
}

// The cell joins both names with an arrow only if the last part of the destination differs from
// the recorded filename. An empty destination is no rename, so a failed row keeps the plain name.
void TestHistoryViewer::file_cell_names_a_renamed_file_data() {
    QTest::addColumn<QString>("filename");
    QTest::addColumn<QString>("destination");
    QTest::addColumn<QString>("expected");
    QTest::newRow("kept its name") << "a.txt"
                                   << "/out/Documents/a.txt"
                                   << "a.txt";
    QTest::newRow("renamed on a collision") << "a.txt"
                                            << "/out/Documents/a_2.txt"
                                            << "a.txt → a_2.txt";
    QTest::newRow("renamed duplicate") << "scan.pdf"
                                       << "/in/Duplicates/scan_1.pdf"
                                       << "scan.pdf → scan_1.pdf";
    QTest::newRow("failed: no destination") << "a.txt"
                                            << ""
                                            << "a.txt";
}

void TestHistoryViewer::file_cell_names_a_renamed_file() {
    QFETCH(QString, filename);
    QFETCH(QString, destination);
    QFETCH(QString, expected);
    QCOMPARE(ui::history_cells::file_text(filename, destination), expected);
}

// Two files of the same name end up in one folder, the second under a new name. Without the arrow
// text the two rows would read alike and a user could not tell which one to undo.
void TestHistoryViewer::renamed_rows_tell_apart() {
    Store store;
    store.organized(QStringLiteral("a.txt"), QStringLiteral("Inbox"), QStringLiteral("Documents"));
    // Written through the database directly, since organized() keeps the name at the destination.
    // The clock must then be stepped by hand to keep later rows newer.
    store.db.log_operation(QStringLiteral("a.txt"), store.sandbox.path(QStringLiteral("Inbox/a.txt")),
                           store.sandbox.path(QStringLiteral("out/Documents/a_1.txt")), QStringLiteral("Documents"),
                           QStringLiteral("organize"), 1024);
    store.clock.advance(std::chrono::seconds(1));
    HistoryViewer viewer(store.db, store.dialogs);
    viewer.show();
    const QTableWidget* table = viewer.history_table();
    QTRY_COMPARE(table->rowCount(), 2);
    QCOMPARE(column(table, 1), (QStringList{"a.txt → a_1.txt", "a.txt"}));
}

// Contrasts the two queries behind one table: with an empty search box it lists operations that
// can be undone, while a search covers failed attempts as well. The four rows differ in outcome,
// kind and letter case to make that visible.
void TestHistoryViewer::search_versus_undoable_list() {
    Store store;
    store.organized(QStringLiteral("report.pdf"), QStringLiteral("Inbox"), QStringLiteral("Documents"));
    store.failed(QStringLiteral("report_draft.docx"), QStringLiteral("Inbox"), 0);
    store.organized(QStringLiteral("photo.jpg"), QStringLiteral("Inbox"), QStringLiteral("Images"));
    // A duplicate is undoable like an organized file. Its upper-case REPORT must still be found by
    // the lower-case "rep", so the search has to ignore case.
    store.db.log_operation(QStringLiteral("Quarterly_REPORT.xlsx"), store.sandbox.path(QStringLiteral("Inbox/q.xlsx")),
                           store.sandbox.path(QStringLiteral("Inbox/Duplicates/Quarterly_REPORT.xlsx")),
                           QStringLiteral("Duplicates"), QStringLiteral("duplicate"), 10);
    store.clock.advance(std::chrono::seconds(1));

    HistoryViewer viewer(store.db, store.dialogs);
    viewer.show();
    QVERIFY(loaded(viewer));
    const QTableWidget* table = viewer.history_table();
    // Newest first, and without report_draft.docx: that attempt failed, so there is nothing to
    // undo.
    QCOMPARE(column(table, 1), (QStringList{"Quarterly_REPORT.xlsx", "photo.jpg", "report.pdf"}));

    type_search(viewer, QStringLiteral("rep"));
    QTRY_VERIFY(!viewer.search_pending());
    QCOMPARE(viewer.search_box()->text(), QStringLiteral("rep"));
    // The failed draft now appears in its place by time, and photo.jpg drops out as it does not
    // contain "rep". The next check shows that the draft has no button.
    QCOMPARE(column(table, 1), (QStringList{"Quarterly_REPORT.xlsx", "report_draft.docx", "report.pdf"}));
    QCOMPARE(rows_with_button(table), (QStringList{"Quarterly_REPORT.xlsx", "report.pdf"}));
    QCOMPARE(viewer.info_label()->text(), QStringLiteral("Showing 3 operations"));

    // Emptying the box is a request of its own: it brings back the undoable list, in which each
    // row has a button again.
    viewer.search_box()->clear();
    QTRY_VERIFY(!viewer.search_pending());
    QCOMPARE(column(table, 1), (QStringList{"Quarterly_REPORT.xlsx", "photo.jpg", "report.pdf"}));
    QCOMPARE(rows_with_button(table), column(table, 1));
}

// Each of the 250 names contains "rep", so both rows of data expect the same table and paging is
// tested for the two queries alike.
void TestHistoryViewer::lists_load_older_rows_on_scroll_data() {
    QTest::addColumn<QString>("search");
    QTest::newRow("undoable list") << "";
    QTest::newRow("search results") << "rep";
}

void TestHistoryViewer::lists_load_older_rows_on_scroll() {
    QFETCH(QString, search);
    // Must stay above HISTORY_PAGE, or the first load would already hold the whole list and the
    // scrolling part would have nothing to do.
    constexpr int total = 250;
    Store store;
    {
        // Many rows at once, written straight into the file so the test stays quick.
        SQLite::Database raw(store.db.db_path().toStdString(), SQLite::OPEN_READWRITE);
        // One transaction for the lot avoids a separate commit per row, which is the slow part. It
        // rolls back if the block is left before commit(), and the closing brace ends this
        // connection before the dialog is built.
        SQLite::Transaction transaction(raw);
        SQLite::Statement insert(raw, "INSERT INTO file_operations (timestamp, filename, original_path, "
                                      "destination_path, category, operation_type, file_size, success) "
                                      "VALUES (?1, ?2, '/w/Inbox/' || ?2, '/o/Text/' || ?2, 'Text', 'organize', 1, 1)");
        for (int i = 0; i < total; ++i) {
            // One second per row keeps the timestamps distinct and rising: row 0 is 10:00:00 and
            // row 249 is 10:04:09. Newest first is therefore exactly the reverse of the insertion
            // order.
            insert.bind(1, QStringLiteral("2025-02-01T10:%1:%2")
                               .arg(i / 60, 2, 10, QLatin1Char('0'))
                               .arg(i % 60, 2, 10, QLatin1Char('0'))
                               .toStdString());
            insert.bind(2, QStringLiteral("report_%1.txt").arg(i, 3, 10, QLatin1Char('0')).toStdString());
            insert.exec();
            // A statement that has run must be reset before new values can be bound to it for the
            // next row.
            insert.reset();
        }
        transaction.commit();
    }
    HistoryViewer viewer(store.db, store.dialogs);
    viewer.show();
    // For the undoable list this sets an empty text in an empty box, which changes nothing, so the
    // load begun by the constructor is the one that counts.
    viewer.search_box()->setText(search);
    QVERIFY(loaded(viewer));
    QCOMPARE(viewer.history_table()->rowCount(), ui::HISTORY_PAGE);
    QVERIFY(viewer.has_more());

    // Scrolling to the end reads the next page behind the rows shown, until the list ends.
    QScrollBar* bar = viewer.history_table()->verticalScrollBar();
    while (viewer.has_more()) {
        const int before = viewer.history_table()->rowCount();
        // The maximum is read again on each pass, because it grows with the rows that were added.
        bar->setValue(bar->maximum());
        QVERIFY(loaded(viewer));
        // Besides checking the page, this keeps the loop finite: if a load brought no rows while
        // has_more() stayed true, the test fails here and does not spin.
        QVERIFY(viewer.history_table()->rowCount() > before);
    }
    // Names run from report_249.txt down to report_000.txt. Comparing the full list catches a row
    // repeated or skipped where two pages meet, which the count alone could miss.
    QStringList expected;
    for (int i = total - 1; i >= 0; --i) {
        expected << QStringLiteral("report_%1.txt").arg(i, 3, 10, QLatin1Char('0'));
    }
    QCOMPARE(column(viewer.history_table(), 1), expected);
    QCOMPARE(rows_with_button(viewer.history_table()).size(), total);
    QCOMPARE(viewer.info_label()->text(), QStringLiteral("Showing %1 operations").arg(total));
    // A new search starts over from the newest rows.
    viewer.search_box()->setText(QStringLiteral("report_2"));
    QVERIFY(loaded(viewer));
    // The numbers have three digits, so "report_2" matches 200 to 249, which is 50 rows. That they
    // replace the 250 shown before proves the new search did not append to the old list.
    QCOMPARE(viewer.history_table()->rowCount(), 50);
    QVERIFY(!viewer.has_more());
}

// A failed attempt is kept out of the opening list but must stay findable, with its reason. 524288
// bytes are 512.00 KB; "To" and "Category" are empty because the file never reached a destination.
void TestHistoryViewer::failed_attempt_found_by_search() {
    Store store;
    store.failed(QStringLiteral("locked.pdf"), QStringLiteral("Inbox"), 524288);
    HistoryViewer viewer(store.db, store.dialogs);
    viewer.show();
    QVERIFY(loaded(viewer));
    QCOMPARE(viewer.history_table()->rowCount(), 0);

    type_search(viewer, QStringLiteral("lock"));
    QTRY_VERIFY(!viewer.search_pending());
    const QTableWidget* table = viewer.history_table();
    QCOMPARE(table->rowCount(), 1);
    const QStringList cells{cell(table, 0, 0), cell(table, 0, 1), cell(table, 0, 2),
                            cell(table, 0, 3), cell(table, 0, 4), cell(table, 0, 5)};
    QCOMPARE(cells, (QStringList{"2025-01-31 14:05:09", "locked.pdf", "Inbox", "", "", "512.00 KB"}));
    QVERIFY(table->cellWidget(0, 6) == nullptr);
    // The failed row says why, in place of the Undo button.
    QCOMPARE(cell(table, 0, 6), QStringLiteral("Failed: Error: disk full"));
}

void TestHistoryViewer::undone_rows_lose_their_button() {
    Store store;
    // The older of the two rows is the one undone, so it sits at row 1 in the newest-first table.
    const qint64 undone =
        store.organized(QStringLiteral("notes_a.txt"), QStringLiteral("Inbox"), QStringLiteral("Text"));
    store.organized(QStringLiteral("notes_b.txt"), QStringLiteral("Inbox"), QStringLiteral("Text"));
    HistoryViewer viewer(store.db, store.dialogs);
    viewer.show();
    QVERIFY(loaded(viewer));
    QCOMPARE(rows_with_button(viewer.history_table()), (QStringList{"notes_b.txt", "notes_a.txt"}));

    // Undone behind the dialog's back (another process claims it): the search results must not
    // reuse the old button.
    MoveIntent back;
    back.kind = QStringLiteral("undo");
    back.undo_of = undone;
    // A positive result means the undo was claimed in the store. The dialog is not told, so its
    // table still shows both buttons until the next query.
    QVERIFY(store.db.begin_undo(undone, back) > 0);
    type_search(viewer, QStringLiteral("notes"));
    QTRY_VERIFY(!viewer.search_pending());
    QCOMPARE(column(viewer.history_table(), 1), (QStringList{"notes_b.txt", "notes_a.txt"}));
    QCOMPARE(rows_with_button(viewer.history_table()), QStringList{"notes_b.txt"});
    // rows_with_button() also skips buttons with another text, so this makes sure that the cell
    // holds no widget at all.
    QVERIFY(viewer.history_table()->cellWidget(1, 6) == nullptr);
}

void TestHistoryViewer::only_the_newest_request_is_shown_data() {
    // Steps: "s:<text>" a search-box change, "r" a Refresh. All steps run back to back, so
    // earlier answers are still on their way when later requests are made.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("expected_rows");
    // Newest first: beta.txt is recorded after alpha.txt. This is also what a Refresh must show,
    // whatever was searched before it.
    const QStringList undoable{"beta.txt", "alpha.txt"};
    QTest::newRow("narrowing") << QStringList{"s:a", "s:al", "s:alp"} << QStringList{"alpha.txt"};
    QTest::newRow("no match then match") << QStringList{"s:zzz", "s:beta"} << QStringList{"beta.txt"};
    QTest::newRow("match then no match") << QStringList{"s:beta", "s:zzz"} << QStringList{};
    QTest::newRow("search then cleared") << QStringList{"s:beta", "s:"} << undoable;
    QTest::newRow("search then refresh") << QStringList{"s:beta", "r"} << undoable;
    QTest::newRow("refresh then search") << QStringList{"r", "s:alpha"} << QStringList{"alpha.txt"};
}

// Replays the steps without letting the event loop run between them, so no answer can be shown
// before the last request is made. The table and the counter must then match that last request
// alone.
void TestHistoryViewer::only_the_newest_request_is_shown() {
    QFETCH(QStringList, steps);
    QFETCH(QStringList, expected_rows);
    Store store;
    store.organized(QStringLiteral("alpha.txt"), QStringLiteral("Inbox"), QStringLiteral("Text"));
    store.organized(QStringLiteral("beta.txt"), QStringLiteral("Inbox"), QStringLiteral("Text"));
    HistoryViewer viewer(store.db, store.dialogs);
    auto* refresh = viewer.findChild<QPushButton*>(QStringLiteral("refresh_button"));
    for (const QString& step : steps) {
        if (step == u"r") {
            refresh->click();
        } else {
            // Drops the two characters "s:", so a bare "s:" sets an empty text, which is the
            // cleared search.
            viewer.search_box()->setText(step.mid(2));
        }
    }
    QTRY_VERIFY(!viewer.search_pending());
    // Let any answer still queued for the event loop arrive; it must change nothing.
    QCoreApplication::processEvents();
    QCOMPARE(column(viewer.history_table(), 1), expected_rows);
    QCOMPARE(viewer.info_label()->text(), QStringLiteral("Showing %1 operations").arg(expected_rows.size()));
}

// Refresh goes back to the undoable list and leaves the typed text in the box. "zzz" matches no
// row, so the two rows that appear can only come from a query without the search text.
void TestHistoryViewer::refresh_ignores_the_search_text() {
    Store store;
    store.organized(QStringLiteral("alpha.txt"), QStringLiteral("Inbox"), QStringLiteral("Text"));
    HistoryViewer viewer(store.db, store.dialogs);
    viewer.show();
    type_search(viewer, QStringLiteral("zzz"));
    QTRY_VERIFY(!viewer.search_pending());
    QCOMPARE(viewer.history_table()->rowCount(), 0);

    store.organized(QStringLiteral("gamma.txt"), QStringLiteral("Inbox"), QStringLiteral("Text"));
    // Written after the dialog was built, so it would show up in the Statistics tab if Refresh
    // reloaded that tab too.
    store.db.update_statistics(QStringLiteral("Text"), 2, 2048);
    viewer.findChild<QPushButton*>(QStringLiteral("refresh_button"))->click();
    QVERIFY(loaded(viewer));
    QCOMPARE(column(viewer.history_table(), 1), (QStringList{"gamma.txt", "alpha.txt"}));
    QCOMPARE(viewer.search_box()->text(), QStringLiteral("zzz"));
    // The other tabs were filled once, when the dialog was built.
    QCOMPARE(viewer.stats_table()->rowCount(), 0);
}

// Repeated updates of one category add up into a single row. Images gets 3 + 1 = 4 files and 300 +
// 1048576 = 1048876 bytes, which rounds to 1.00 MB; sizes use the same KB and MB format as the
// operations table.
void TestHistoryViewer::statistics_tab() {
    Store store;
    store.db.update_statistics(QStringLiteral("Images"), 3, 300);
    store.db.update_statistics(QStringLiteral("Duplicates"), 2, 3 * 1048576, 2);
    store.db.update_statistics(QStringLiteral("Errors"), 0, 0, 0, 4);
    store.db.update_statistics(QStringLiteral("Images"), 1, 1048576);
    HistoryViewer viewer(store.db, store.dialogs);
    QVERIFY(loaded(viewer));
    const QTableWidget* table = viewer.stats_table();
    QCOMPARE(table->rowCount(), 3);
    QCOMPARE(column(table, 0), (QStringList{"Images", "Duplicates", "Errors"}));
    QCOMPARE(column(table, 1), (QStringList{"4", "2", "0"}));
    QCOMPARE(column(table, 2), (QStringList{"1.00 MB", "3.00 MB", "0.00 KB"}));
    QCOMPARE(column(table, 3), (QStringList{"0", "2", "0"}));
    QCOMPARE(column(table, 4), (QStringList{"0", "0", "0"}));
}

// The times follow from the clock steps: the first session runs from 14:05:09 to 14:06:39, 90
// seconds later, and the second starts 60 seconds after that, at 14:07:39. The newer one comes
// first and, never ended, shows "Running..." and 0 files. Unlike the operations table, this one
// shows timestamps as they are stored, with T and fraction.
void TestHistoryViewer::sessions_tab() {
    Store store;
    const qint64 closed = store.db.start_session(QStringLiteral("batch"), QStringLiteral("/home/u/Inbox"));
    store.clock.advance(std::chrono::seconds(90));
    store.db.end_session(closed, 12);
    store.clock.advance(std::chrono::seconds(60));
    store.db.start_session(QStringLiteral("continuous"), QStringLiteral("/home/u/Downloads"));
    HistoryViewer viewer(store.db, store.dialogs);
    QVERIFY(loaded(viewer));
    const QTableWidget* table = viewer.sessions_table();
    QCOMPARE(table->rowCount(), 2);
    const auto row = [table](int r) {
        return QStringList{cell(table, r, 0), cell(table, r, 1), cell(table, r, 2), cell(table, r, 3),
                           cell(table, r, 4)};
    };
    QCOMPARE(row(0), (QStringList{"2025-01-31T14:07:39.123456", "Running...", "continuous", "/home/u/Downloads", "0"}));
    QCOMPARE(row(1),
             (QStringList{"2025-01-31T14:05:09.123456", "2025-01-31T14:06:39.123456", "batch", "/home/u/Inbox", "12"}));
    // The fifth column is left out, since the stretched last section takes the remaining width.
    // Row 1 is measured because its end time is a full timestamp, longer than "Running...".
    for (int col = 0; col < 4; ++col) {
        QVERIFY2(table->columnWidth(col) > table->fontMetrics().horizontalAdvance(row(1).at(col)),
                 qPrintable(row(1).at(col)));
    }
}

void TestHistoryViewer::export_to_chosen_file_data() {
    QTest::addColumn<QString>("chosen");  // relative to the sandbox; "" cancels
    QTest::addColumn<QString>("outcome"); // "none", "success" or "failure"
    QTest::newRow("cancelled") << ""
                               << "none";
    QTest::newRow("into a missing folder") << "missing/folder/out.json"
                                           << "failure";
    QTest::newRow("written") << "exports/out.json"
                             << "success";
}

// Follows one export through the file chooser, the background run and the closing message box. The
// checks on the chooser come first and hold for all three outcomes, since even a cancelled export
// has to ask for a path.
void TestHistoryViewer::export_to_chosen_file() {
    QFETCH(QString, chosen);
    QFETCH(QString, outcome);
    Store store;
    store.organized(QStringLiteral("alpha.txt"), QStringLiteral("Inbox"), QStringLiteral("Text"));
    // Only "exports" is created, so the path in missing/folder has no parent directory and writing
    // there must fail.
    store.sandbox.make_dir(QStringLiteral("exports"));
    const QString path = chosen.isEmpty() ? QString() : store.sandbox.path(chosen);
    // Has to be queued before the click, because the dialog asks for the path while handling it.
    // An empty path is how a cancelled chooser answers.
    store.dialogs.answer_path(path);
    HistoryViewer viewer(store.db, store.dialogs);
    test::LogCapture log;
    viewer.findChild<QPushButton*>(QStringLiteral("export_button"))->click();
    // The export goes on after the click returns, so its message box and file can be checked only
    // when it has finished.
    QTRY_VERIFY_WITH_TIMEOUT(!viewer.export_running(), 30000);

    QCOMPARE(store.dialogs.requests().first().kind, test::DialogRequest::Kind::save_file);
    QCOMPARE(store.dialogs.requests().first().title, QStringLiteral("Export Data"));
    QCOMPARE(store.dialogs.requests().first().filter, QStringLiteral("JSON Files (*.json)"));
    const QRegularExpression proposed(QStringLiteral("^file_organizer_data_(\\d{8}_\\d{6})\\.json$"));
    const auto match = proposed.match(store.dialogs.requests().first().text);
    QVERIFY2(match.hasMatch(), qPrintable(store.dialogs.requests().first().text));
    // The proposed name carries the real time and not the store's fixed clock, so it is compared
    // with the current time, with 5 seconds of slack for a slow run.
    const QDateTime stamped = QDateTime::fromString(match.captured(1), QStringLiteral("yyyyMMdd_HHmmss"));
    QVERIFY(qAbs(stamped.secsTo(QDateTime::currentDateTime())) <= 5);

    const QList<test::DialogRequest> boxes = store.dialogs.messages();
    if (outcome == u"none") {
        QVERIFY(boxes.isEmpty());
        // A cancelled export leaves no trace: no message box, and no file in the working directory
        // or in the folder that was ready for one.
        QVERIFY(QDir(store.sandbox.work_dir()).entryList(QDir::Files).isEmpty());
        QVERIFY(QDir(store.sandbox.path(QStringLiteral("exports"))).entryList(QDir::Files).isEmpty());
        return;
    }
    QCOMPARE(boxes.size(), 1);
    if (outcome == u"failure") {
        QCOMPARE(boxes.first().icon, QMessageBox::Critical);
        QCOMPARE(boxes.first().title, QStringLiteral("Error"));
        QVERIFY2(boxes.first().text.startsWith(QStringLiteral("Failed to export:\n")), qPrintable(boxes.first().text));
        // The text must go on after the heading, so the user is given a reason and not just the
        // fact of the failure.
        QVERIFY(boxes.first().text.size() > QStringLiteral("Failed to export:\n").size());
        QVERIFY(!QFile::exists(path));
        QVERIFY(!log.messages_at(QStringLiteral("ERROR")).filter(QStringLiteral("Failed to export data: ")).isEmpty());
        return;
    }
    QCOMPARE(boxes.first().icon, QMessageBox::Information);
    QCOMPARE(boxes.first().title, QStringLiteral("Success"));
    QCOMPARE(boxes.first().text, QStringLiteral("Data exported to:\n") + path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Parsing throws on malformed JSON and at() on a missing key, so either fails the test without
    // a check of its own.
    const auto document = nlohmann::ordered_json::parse(file.readAll().toStdString());
    QCOMPARE(document.at("operations").size(), std::size_t(1));
    QCOMPARE(document.at("operations").at(0).at("filename").get<std::string>(), std::string("alpha.txt"));
    QVERIFY(document.contains("export_time"));
}

void TestHistoryViewer::loading_state_until_the_answer() {
    Store store;
    store.organized(QStringLiteral("alpha.txt"), QStringLiteral("Inbox"), QStringLiteral("Text"));
    store.db.update_statistics(QStringLiteral("Text"), 1, 1024);
    store.db.start_session(QStringLiteral("batch"), QStringLiteral("/home/u/Inbox"));
    HistoryViewer viewer(store.db, store.dialogs);
    // Attached before the event loop has run, so it cannot miss the first signal.
    QSignalSpy loaded_spy(&viewer, &HistoryViewer::loaded);
    viewer.show();

    // The answer can only arrive through the event loop, which has not run yet.
    QVERIFY(viewer.loading());
    QCOMPARE(viewer.info_label()->text(), QStringLiteral("Loading..."));
    QVERIFY(loading_shown(viewer, "stats_loading_label"));
    QVERIFY(loading_shown(viewer, "sessions_loading_label"));
    QCOMPARE(viewer.history_table()->rowCount(), 0);
    QCOMPARE(viewer.stats_table()->rowCount(), 0);
    QCOMPARE(viewer.sessions_table()->rowCount(), 0);

    // The opening load fills three tables but announces itself once. The three tables and labels
    // are checked right after it, so all must be complete by the time of that one signal.
    QTRY_COMPARE_WITH_TIMEOUT(loaded_spy.size(), 1, 30000);
    QVERIFY(!viewer.loading());
    QCOMPARE(viewer.info_label()->text(), QStringLiteral("Showing 1 operations"));
    QVERIFY(!loading_shown(viewer, "stats_loading_label"));
    QVERIFY(!loading_shown(viewer, "sessions_loading_label"));
    QCOMPARE(column(viewer.history_table(), 1), QStringList{"alpha.txt"});
    QCOMPARE(column(viewer.stats_table(), 0), QStringList{"Text"});
    QCOMPARE(column(viewer.sessions_table(), 2), QStringList{"batch"});
    QVERIFY(store.dialogs.requests().isEmpty());

    // A refresh shows the state again for the operations table only.
    viewer.findChild<QPushButton*>(QStringLiteral("refresh_button"))->click();
    // Read straight after click(), so the label must change within the click itself and not when
    // the loader gets round to the query.
    QCOMPARE(viewer.info_label()->text(), QStringLiteral("Loading..."));
    QVERIFY(!loading_shown(viewer, "stats_loading_label"));
    QTRY_COMPARE_WITH_TIMEOUT(loaded_spy.size(), 2, 30000);
    QCOMPARE(viewer.info_label()->text(), QStringLiteral("Showing 1 operations"));
}

void TestHistoryViewer::queries_run_off_the_gui_thread() {
    Store store;
    store.organized(QStringLiteral("alpha.txt"), QStringLiteral("Inbox"), QStringLiteral("Text"));
    HistoryViewer viewer(store.db, store.dialogs);
    viewer.show();
    QVERIFY(loaded(viewer));
    // Created after the opening load has finished, so started() counts just the loads this test
    // causes.
    HeldLoader held(viewer);

    // Recorded before the refresh but expected to stay unseen: as long as the load is held, the
    // table must go on showing alpha.txt alone.
    store.organized(QStringLiteral("beta.txt"), QStringLiteral("Inbox"), QStringLiteral("Text"));
    viewer.findChild<QPushButton*>(QStringLiteral("refresh_button"))->click();
    QTRY_COMPARE_WITH_TIMEOUT(held.started(), 1, 30000);
    QVERIFY(held.thread() != nullptr);
    QVERIFY(held.thread() != QThread::currentThread());
    QVERIFY(held.thread() != viewer.thread());

    // While the query is held, the GUI thread goes on: events run, typing reaches the box, and
    // the table keeps what it showed.
    bool ticked = false;
    // A zero timer fires only when this thread's event loop turns, so it proves that the GUI
    // thread is not blocked along with the query.
    QTimer::singleShot(0, &viewer, [&ticked] { ticked = true; });
    QTRY_VERIFY(ticked);
    QTest::keyClicks(viewer.search_box(), QStringLiteral("bet"));
    QCOMPARE(viewer.search_box()->text(), QStringLiteral("bet"));
    QVERIFY(viewer.loading());
    QCOMPARE(viewer.info_label()->text(), QStringLiteral("Loading..."));
    QCOMPARE(column(viewer.history_table(), 1), QStringList{"alpha.txt"});

    held.release(); // the refresh
    QTRY_COMPARE_WITH_TIMEOUT(held.started(), 2, 30000);
    held.release(); // the search, the three keystrokes collapsed into one
    QVERIFY(loaded(viewer));
    // Four requests, one refresh and three keystrokes, led to two loads. Those made while a load
    // was running were merged into a single one after it.
    QCOMPARE(held.started(), 2);
    QCOMPARE(column(viewer.history_table(), 1), QStringList{"beta.txt"});
    QCOMPARE(viewer.info_label()->text(), QStringLiteral("Showing 1 operations"));
}

// Fires requests for all three tabs while one load is held. They must be served by one further
// load, in which the newest request for the operations table wins and the two other tabs are not
// forgotten.
void TestHistoryViewer::requests_during_a_load_collapse_into_one() {
    Store store;
    store.organized(QStringLiteral("alpha.txt"), QStringLiteral("Inbox"), QStringLiteral("Text"));
    store.organized(QStringLiteral("beta.txt"), QStringLiteral("Inbox"), QStringLiteral("Text"));
    HistoryViewer viewer(store.db, store.dialogs);
    QVERIFY(loaded(viewer));
    // Both tabs start out empty, so the rows found in them at the end can only come from the
    // requests made during the hold.
    QCOMPARE(viewer.stats_table()->rowCount(), 0);
    QCOMPARE(viewer.sessions_table()->rowCount(), 0);
    HeldLoader held(viewer);

    viewer.load_history();
    QTRY_COMPARE_WITH_TIMEOUT(held.started(), 1, 30000);
    store.db.update_statistics(QStringLiteral("Text"), 2, 2048);
    store.db.start_session(QStringLiteral("continuous"), QStringLiteral("/home/u/Downloads"));
    // Each of these is asked while the first load is held; the operations table must end with
    // the search, the other tabs with the rows written meanwhile.
    viewer.load_statistics();
    viewer.search_history(QStringLiteral("alp"));
    viewer.load_sessions();
    // Both labels must appear at once, although the load that will answer them has not started
    // yet.
    QVERIFY(loading_shown(viewer, "stats_loading_label"));
    QVERIFY(loading_shown(viewer, "sessions_loading_label"));

    // Would head the first answer's rows, were that answer shown.
    store.organized(QStringLiteral("gamma.txt"), QStringLiteral("Inbox"), QStringLiteral("Text"));
    held.release();
    // A second start means that the first load has been let through and that the merged one is now
    // held in its turn, which gives a fixed moment to look at the table.
    QTRY_COMPARE_WITH_TIMEOUT(held.started(), 2, 30000);
    // The first answer came back meanwhile but is older than the search: the table is unchanged.
    QCOMPARE(column(viewer.history_table(), 1), (QStringList{"beta.txt", "alpha.txt"}));
    held.release();
    QVERIFY(loaded(viewer));
    // Four requests in all, load_history() and the three made during the hold, were answered by
    // two loads.
    QCOMPARE(held.started(), 2);
    QCOMPARE(column(viewer.history_table(), 1), QStringList{"alpha.txt"});
    QCOMPARE(column(viewer.stats_table(), 0), QStringList{"Text"});
    QCOMPARE(column(viewer.sessions_table(), 2), QStringList{"continuous"});
    QVERIFY(!loading_shown(viewer, "stats_loading_label"));
    QVERIFY(!loading_shown(viewer, "sessions_loading_label"));
}

void TestHistoryViewer::closing_while_a_load_runs() {
    Store store;
    store.organized(QStringLiteral("alpha.txt"), QStringLiteral("Inbox"), QStringLiteral("Text"));
    // Dialog and holder are on the heap so the test can choose when each goes. The holder must
    // outlive the dialog here, because the held load is still waiting inside the holder's lambda.
    auto viewer = std::make_unique<HistoryViewer>(store.db, store.dialogs);
    viewer->show();
    QVERIFY(loaded(*viewer));
    auto held = std::make_unique<HeldLoader>(*viewer);

    viewer->load_history();
    QTRY_COMPARE_WITH_TIMEOUT(held->started(), 1, 30000);
    viewer->search_history(QStringLiteral("alp")); // waits behind the held load
    viewer->findChild<QPushButton*>(QStringLiteral("close_button"))->click();
    QVERIFY(!viewer->isVisible());

    // The dialog goes away while its query is still held: the destructor waits for that query,
    // which is let go from another thread; the waiting search never runs.
    std::thread releaser([&held] {
        QThread::msleep(100);
        held->release();
    });
    viewer.reset();
    // Joined before the holder is used again or destroyed, since the thread reaches it by
    // reference.
    releaser.join();
    // Still 1: the search queued behind the held load was dropped along with the dialog and did
    // not start a load of its own.
    QCOMPARE(held->started(), 1);
    // The answer was posted to the dialog that is gone; running the events must not reach it.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    held.reset();
    QVERIFY(store.dialogs.requests().isEmpty());
}

// Provides main() with an application object able to show widgets. The .moc include below it is
// needed because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(TestHistoryViewer)
#include "tst_history_viewer.moc"
