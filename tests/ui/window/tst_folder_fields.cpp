// SPDX-License-Identifier: LicenseRef-Proprietary
// The window's folder fields: each Browse opens its dialog at the folder its field shows (or the
// nearest one that exists), and a folder dropped on a field from a file manager fills it.

#include "app/core/settings/settings.h"
#include "tests/support/window_fixture.h"

#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QtTest>

using namespace ordivane;

namespace {

// Drags `urls` onto `field` and drops them, as a file manager would: whether the field took the
// drag, and whether it took the drop.
std::pair<bool, bool> drag_and_drop(QLineEdit* field, const QList<QUrl>& urls) {
    // The events keep only a pointer to this data, so it has to outlive both of them.
    QMimeData data;
    data.setUrls(urls);
    const QPoint at = field->rect().center();
    // Qt creates drag and drop events as not accepted, so an accepted one means that something on
    // the receiving side took it.
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(field, &enter);
    // The enter event has to come first, since Qt delivers a drop to a widget that accepted the
    // drag. sendEvent() returns after handling, so both flags can be read right away.
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(field, &drop);
    return {enter.isAccepted(), drop.isAccepted()};
}

} // namespace

class TestFolderFields final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void dialog_opens_at_the_fields_folder_data();
    void dialog_opens_at_the_fields_folder();
    void dropped_folder_fills_the_field_data();
    void dropped_folder_fills_the_field();
};

void TestFolderFields::dialog_opens_at_the_fields_folder_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("watch");  // relative to the sandbox; empty: none
    QTest::addColumn<QString>("output"); // relative to the sandbox; empty: none
    QTest::addColumn<QString>("opens");  // relative to the sandbox; "~": the home folder
    QTest::newRow("watch folder") << "browse_folder_btn"
                                  << "inbox"
                                  << ""
                                  << "inbox";
    // Neither "yet" nor "not" exists, so the search goes up from inbox/not/yet to inbox, the first
    // folder that does.
    QTest::newRow("watch folder not made yet") << "browse_folder_btn"
                                               << "inbox/not/yet"
                                               << ""
                                               << "inbox";
    // With both fields empty there is no folder to start from. The "~" is only a marker, which the
    // test replaces with the home path.
    QTest::newRow("no watch folder") << "browse_folder_btn"
                                     << ""
                                     << ""
                                     << "~";
    QTest::newRow("output folder") << "browse_output_btn"
                                   << "inbox"
                                   << "sorted"
                                   << "sorted";
    QTest::newRow("output by default: the watch folder") << "browse_output_btn"
                                                         << "inbox"
                                                         << ""
                                                         << "inbox";
    // There is no column for the backup field: the test leaves it as the window set it up, and the
    // dialog is expected at the output folder, not the watch folder.
    QTest::newRow("backup folder by default: the output folder") << "backup_browse_btn"
                                                                 << "inbox"
                                                                 << "sorted"
                                                                 << "sorted";
}

void TestFolderFields::dialog_opens_at_the_fields_folder() {
    QFETCH(QString, button);
    QFETCH(QString, watch);
    QFETCH(QString, output);
    QFETCH(QString, opens);
    test::WindowFixture f;
    // Both folders exist in every row, so opening at the wrong one cannot be explained by the
    // right one missing.
    f.sandbox.make_dir(QStringLiteral("inbox"));
    f.sandbox.make_dir(QStringLiteral("sorted"));
    // An empty name stays empty instead of turning into the sandbox's root, so a row without a
    // folder really clears the field.
    const auto in_sandbox = [&](const QString& relative) {
        return relative.isEmpty() ? QString() : QDir::toNativeSeparators(f.sandbox.path(relative));
    };
    f.child<QLineEdit>("folder_input")->setText(in_sandbox(watch));
    f.child<QLineEdit>("output_input")->setText(in_sandbox(output));
    f.child<QPushButton>(button.toLatin1().constData())->click();
    QCOMPARE(f.dialogs.last().kind, test::DialogRequest::Kind::existing_directory);
    // For a folder dialog the recorded text is the folder it was opened at. It is compared with
    // native separators, the form the fields are given.
    QCOMPARE(f.dialogs.last().text,
             opens == QLatin1String("~") ? QDir::toNativeSeparators(QDir::homePath()) : in_sandbox(opens));
}

void TestFolderFields::dropped_folder_fills_the_field_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("dropped"); // "folder", "file", "two folders", "web address"
    QTest::addColumn<bool>("taken");
    // Three fields with four kinds of drop give twelve rows; only a single local folder is taken.
    for (const char* field : {"folder_input", "output_input", "backup_folder_input"}) {
        QTest::addRow("%s: a folder", field) << field << "folder" << true;
        QTest::addRow("%s: a file", field) << field << "file" << false;
        QTest::addRow("%s: two folders", field) << field << "two folders" << false;
        QTest::addRow("%s: a web address", field) << field << "web address" << false;
    }
}

void TestFolderFields::dropped_folder_fills_the_field() {
    QFETCH(QString, field);
    QFETCH(QString, dropped);
    QFETCH(bool, taken);
    test::WindowFixture f;
    const QString folder = f.sandbox.make_dir(QStringLiteral("Downloads"));
    const QString other = f.sandbox.make_dir(QStringLiteral("Pictures"));
    const QString file = f.sandbox.write_file(QStringLiteral("notes.txt"), "notes");
    // The "folder" rows use this list as it is; the other kinds replace it or add to it.
    QList<QUrl> urls{QUrl::fromLocalFile(folder)};
    if (dropped == QLatin1String("file")) {
        urls = {QUrl::fromLocalFile(file)};
    } else if (dropped == QLatin1String("two folders")) {
        // The first entry is still a folder that would be taken alone, so a field that looked only
        // at the first URL would fail here.
        urls << QUrl::fromLocalFile(other);
    } else if (dropped == QLatin1String("web address")) {
        // The path ends in the same name as the real folder, so only the URL not being a local
        // file sets it apart.
        urls = {QUrl(QStringLiteral("https://example.org/Downloads"))};
    }
    auto* line = f.child<QLineEdit>(field.toLatin1().constData());
    // A refused drop must leave the field as it was, which need not be empty, so the earlier text
    // is kept for the comparison.
    const QString before = line->text();
    const auto [entered, dropped_in] = drag_and_drop(line, urls);
    QCOMPARE(entered, taken);
    QCOMPARE(dropped_in, taken);
    QCOMPARE(line->text(), taken ? QDir::toNativeSeparators(folder) : before);
    if (taken) {
        // Kept like a folder picked with Browse.
        f.window->flush_settings();
        // Both sides are booleans: a drop on folder_input must change the saved watch folder,
        // while one on output_input or backup_folder_input must not set it to the dropped folder.
        QCOMPARE(f.window->current_settings().watch_folder == QDir::toNativeSeparators(folder),
                 field == QLatin1String("folder_input"));
    }
}

// The fields are widgets, so the generated main() has to create a QApplication. The moc include
// below is needed because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestFolderFields)
#include "tst_folder_fields.moc"
