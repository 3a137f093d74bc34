// SPDX-License-Identifier: LicenseRef-Proprietary
// What each rule action does with a real file under each conflict policy, in a real trash folder
// (XDG_DATA_HOME/Trash inside the sandbox), and that undoing the run puts every file back as it
// was: the tree of files and the trash end as they began, nothing overwritten on the way.
#include "app/core/database/database.h"
#include "app/core/organizer/decision.h"
#include "app/core/organizer/organizer.h"
#include "app/core/organizer/planner.h"
#include "app/core/organizer/undo_service.h"
#include "app/core/platform/desktop_trash.h"
#include "app/core/rules_engine/rules_engine.h"
#include "tests/support/files_below.h"
#include "tests/support/read_all.h"
#include "tests/support/test_sandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

using namespace ordivane;

namespace {

using test::files_below;
using test::read_all;

// What waits at the wanted name before the run. Whether its bytes equal the incoming ones matters
// under replace_if_identical: a move onto the same bytes ends in Duplicates, a move onto other
// bytes becomes notes_1.txt.
enum class Occupant { none, different, same };

// Every file below the sandbox with its bytes, the store left out.
QMap<QString, QByteArray> files_with_bytes(const test::TestSandbox& sandbox) {
    // A QMap keeps its keys sorted, so two snapshots compare equal whatever order the files were
    // listed in.
    QMap<QString, QByteArray> tree;
    for (const QString& file : files_below(sandbox.root())) {
        // The database and rules.json change as the engine works, so counting them would make a
        // tree that was put back correctly look different.
        if (!file.startsWith(QLatin1String("store/"))) {
            tree.insert(file, read_all(sandbox.path(file)));
        }
    }
    return tree;
}

// Paths relative to the trash folder. One trashed file shows up twice, as its bytes under files/
// and as its entry, so an empty list means that neither was left behind.
QStringList trashed_files(const test::TestSandbox& sandbox) {
    return files_below(sandbox.data_home() + QStringLiteral("/Trash"));
}

// A sandbox with one incoming file and one rule. The sandbox is declared first and so destroyed
// last, after the database and the rules engine that keep their files in it. Organizers take raw
// pointers to both, so a test must create its organizer after its Setup.
struct Setup {
    test::TestSandbox sandbox;
    QString watch;
    QString incoming;
    std::unique_ptr<Database> database;
    std::unique_ptr<RulesEngine> rules;

    explicit Setup(const Rule& rule) {
        watch = sandbox.make_dir(QStringLiteral("watch"));
        incoming = sandbox.write_file(QStringLiteral("watch/notes.txt"), "incoming bytes");
        database = std::make_unique<Database>(sandbox.path(QStringLiteral("store/test.db")));
        rules = std::make_unique<RulesEngine>(sandbox.path(QStringLiteral("store/rules.json")));
        // Rules that the engine starts with are removed, so that the rule under test is the one
        // that decides and a failing row points at it.
        for (const Rule& old : rules->rules()) {
            rules->remove_rule(old.id);
        }
        rules->add_rule(rule);
    }
    // Organized and Duplicates both lie below the watch folder, which is why the tests can give
    // every expected place relative to watch.
    AppConfig config() const {
        return AppConfig({.watch_folder = watch,
                          .organized_folder = watch + QStringLiteral("/Organized"),
                          .duplicate_folder = watch + QStringLiteral("/Duplicates")});
    }
};

// Builds the single rule of a test. It matches *.txt, so it takes notes.txt and also any .txt name
// that the rule itself produces, which the tests of a second pass rely on.
Rule rule_for(RuleAction action, ConflictPolicy policy, const QString& rename_to = {}) {
    // Rename works inside the file's own folder and trash has its own place, so these two get no
    // target folder. Move and copy get Notes, which leads to Organized/Notes.
    Rule rule(1, QStringLiteral("Notes"), QStringLiteral("*.txt"),
              action == RuleAction::rename || action == RuleAction::trash ? QString() : QStringLiteral("Notes"), {}, 9);
    rule.action = action;
    rule.on_conflict = policy;
    // A rename without a pattern of its own gets this one, so notes.txt becomes "new notes.txt".
    // For the other actions rename_to is passed through as given, by default empty.
    rule.rename_to =
        action == RuleAction::rename && rename_to.isEmpty() ? QStringLiteral("new {name}{ext}") : rename_to;
    return rule;
}

} // namespace

// Lets QTest::addColumn and QFETCH carry these enums through the data tables. The macro
// specializes a Qt template, so it has to stand outside any namespace, after the types are
// complete.
Q_DECLARE_METATYPE(Occupant)
Q_DECLARE_METATYPE(RuleAction)
Q_DECLARE_METATYPE(ConflictPolicy)
Q_DECLARE_METATYPE(DuplicateAction)

// The trash this suite reads back is the desktop's trash folder below the sandbox; Windows puts a
// file into the Recycle Bin instead (its own layout, checked in tst_desktop_trash).
#if defined(Q_OS_WIN)
#define SKIP_WITH_THE_TRASH(uses_trash)                                                                                \
    do {                                                                                                               \
        if (uses_trash) {                                                                                              \
            QSKIP("the trash read back here is the desktop's trash folder; Windows has the Recycle Bin");              \
        }                                                                                                              \
    } while (false)
#else
#define SKIP_WITH_THE_TRASH(uses_trash) static_cast<void>(uses_trash)
#endif

class TestRuleActions final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs each private slot as a test and takes the rows for it from the slot of the same
    // name with _data added, so the two names must be changed together.
    void actions_conflicts_and_undo_data();
    void actions_conflicts_and_undo();
    void copy_is_made_again_only_after_a_change();
    void changed_copy_is_not_removed_by_undo();
    void renamed_file_is_not_renamed_again();
    void counter_counts_to_a_free_name();
    void trashed_file_comes_back_from_the_trash();
    void duplicate_policy_data();
    void duplicate_policy();
    void rules_without_new_keys_behave_as_before();
    void original_looking_name_data();
    void original_looking_name();
    void keep_shortest_name_keeps_the_original_looking_copy_data();
    void keep_shortest_name_keeps_the_original_looking_copy();
};

void TestRuleActions::actions_conflicts_and_undo_data() {
    QTest::addColumn<RuleAction>("action");
    QTest::addColumn<ConflictPolicy>("policy");
    QTest::addColumn<Occupant>("occupant");
    QTest::addColumn<QString>("reason");
    // Below the watch folder: where the incoming bytes end ("" when they stay only where they
    // were, "trash" when in the trash); whether the original stays; whether the file that was at
    // the wanted name went to the trash.
    QTest::addColumn<QString>("lands");
    QTest::addColumn<bool>("original_stays");
    QTest::addColumn<bool>("occupant_trashed");

    using A = RuleAction;
    using P = ConflictPolicy;
    using O = Occupant;
    // The number goes before the extension: a taken notes.txt gives notes_1.txt, and a taken "new
    // notes.txt" gives "new notes_1.txt".
    const QString filed = QStringLiteral("Organized/Notes/notes.txt");
    const QString numbered = QStringLiteral("Organized/Notes/notes_1.txt");
    const QString renamed = QStringLiteral("new notes.txt");
    const QString renamed_numbered = QStringLiteral("new notes_1.txt");
    const QString repeat = QStringLiteral("Duplicates/notes.txt");

    // With the wanted name free the conflict policy must make no difference, so each of the four
    // policies is run with move, copy and rename, twelve rows with the same result per action.
    for (const P policy : {P::number, P::skip, P::replace_if_identical, P::trash_older}) {
        const QString tag = conflict_key(policy);
        QTest::addRow("move, free, %s", qPrintable(tag))
            << A::move << policy << O::none << "rule" << filed << false << false;
        // Copy differs from move in one column here: the original stays in the watch folder.
        QTest::addRow("copy, free, %s", qPrintable(tag))
            << A::copy << policy << O::none << "rule" << filed << true << false;
        QTest::addRow("rename, free, %s", qPrintable(tag))
            << A::rename << policy << O::none << "rule" << renamed << false << false;
    }
    // A trashed file has no wanted name that could be taken, so one policy is enough.
    QTest::newRow("trash") << A::trash << P::number << O::none << "rule"
                           << "trash" << false << false;

    QTest::newRow("move, taken, number") << A::move << P::number << O::different << "rule" << numbered << false
                                         << false;
    // Under skip the file is not touched at all: it stays where it was, the destination is empty
    // and the outcome counts as no success.
    QTest::newRow("move, taken, skip") << A::move << P::skip << O::different << "conflict"
                                       << "" << true << false;
    // Other bytes are no repeat, so replace_if_identical falls back to numbering and both files
    // are kept.
    QTest::newRow("move, taken by other bytes, replace_if_identical")
        << A::move << P::replace_if_identical << O::different << "rule" << numbered << false << false;
    // The same bytes make the incoming file a repeat. It goes to Duplicates under its own name,
    // while the file already at the wanted place stays there.
    QTest::newRow("move, taken by the same bytes, replace_if_identical")
        << A::move << P::replace_if_identical << O::same << "duplicate" << repeat << false << false;
    // The same occupant as in the row before, but under number the outcome is a plain notes_1.txt
    // with reason "rule", not a duplicate.
    QTest::newRow("move, taken by the same bytes, number")
        << A::move << P::number << O::same << "rule" << numbered << false << false;
    // The incoming file gets the wanted name itself, after the older file has gone to the trash.
    // This is why occupant_trashed is true and no number appears.
    QTest::newRow("move, taken, trash_older")
        << A::move << P::trash_older << O::different << "rule" << filed << false << true;

    QTest::newRow("copy, taken, number") << A::copy << P::number << O::different << "rule" << numbered << true << false;
    QTest::newRow("copy, taken, skip") << A::copy << P::skip << O::different << "conflict"
                                       << "" << true << false;
    // A copy that would equal the file already there adds nothing, so it is not made. Unlike a
    // move, it does not send the original to Duplicates, because a copy must leave the original in
    // place.
    QTest::newRow("copy, taken by the same bytes, replace_if_identical")
        << A::copy << P::replace_if_identical << O::same << "conflict"
        << "" << true << false;
    QTest::newRow("copy, taken, trash_older")
        << A::copy << P::trash_older << O::different << "rule" << filed << true << true;

    QTest::newRow("rename, taken, number")
        << A::rename << P::number << O::different << "rule" << renamed_numbered << false << false;
    QTest::newRow("rename, taken, skip") << A::rename << P::skip << O::different << "conflict"
                                         << "" << true << false;
    // Rename follows move here: a repeat leaves the watch folder for Duplicates/notes.txt, under
    // its old name and not the name from the pattern.
    QTest::newRow("rename, taken by the same bytes, replace_if_identical")
        << A::rename << P::replace_if_identical << O::same << "duplicate" << repeat << false << false;
    QTest::newRow("rename, taken, trash_older")
        << A::rename << P::trash_older << O::different << "rule" << renamed << false << true;
}

// Runs one row from start to end: place the occupant, take a snapshot, organize in a session,
// check where every byte went, then undo the session and compare with the snapshot.
void TestRuleActions::actions_conflicts_and_undo() {
    QFETCH(RuleAction, action);
    QFETCH(ConflictPolicy, policy);
    QFETCH(Occupant, occupant);
    QFETCH(QString, reason);
    QFETCH(QString, lands);
    QFETCH(bool, original_stays);
    QFETCH(bool, occupant_trashed);
    SKIP_WITH_THE_TRASH(action == RuleAction::trash || policy == ConflictPolicy::trash_older || occupant_trashed);

    Setup setup(rule_for(action, policy));
    // Must be the very path the rule leads to. An occupant anywhere else would cause no conflict,
    // and the row would test the free name again.
    const QString wanted = setup.watch + (action == RuleAction::rename ? QStringLiteral("/new notes.txt")
                                                                       : QStringLiteral("/Organized/Notes/notes.txt"));
    // For "same" these have to be the bytes that Setup writes to watch/notes.txt, since sameness
    // is judged by content.
    const QByteArray occupant_bytes = occupant == Occupant::same ? QByteArray("incoming bytes") : "the file there";
    if (occupant != Occupant::none) {
        QVERIFY(QDir().mkpath(QFileInfo(wanted).absolutePath()));
        // The file closes at the end of this block, so its bytes are on disk before the snapshot
        // below reads them.
        QFile file(wanted);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(occupant_bytes) == occupant_bytes.size());
    }
    // Taken after the occupant is in place and before the organizer runs, because this is the
    // state that undo has to bring back.
    const QMap<QString, QByteArray> before = files_with_bytes(setup.sandbox);

    VovaDiverizuz organizer(setup.config(), setup.database.get(), nullptr, setup.rules.get());
    // The session ties the recorded operations together. It has to be set before organize_file, or
    // undo_session would have nothing to find under this id.
    const qint64 session = setup.database->start_session(QStringLiteral("batch"), setup.watch);
    organizer.set_session(session);
    const FileOutcome outcome = organizer.organize_file(setup.incoming);

    QCOMPARE(reason_key(outcome.reason), reason);
    QCOMPARE(QFileInfo::exists(setup.incoming), original_stays);
    if (original_stays) {
        QCOMPARE(read_all(setup.incoming), QByteArray("incoming bytes"));
    }
    // The trash may give the file a name of its own, so the check covers the folder and the bytes,
    // not an exact path. The entry must exist too, as it belongs to the trashed file.
    if (lands == QLatin1String("trash")) {
        QVERIFY2(outcome.destination.startsWith(setup.sandbox.data_home() + QStringLiteral("/Trash/files/")),
                 qPrintable(outcome.destination));
        QCOMPARE(read_all(outcome.destination), QByteArray("incoming bytes"));
        QVERIFY(QFileInfo::exists(platform::trash_entry_path(outcome.destination)));
    } else if (!lands.isEmpty()) {
        QCOMPARE(outcome.destination, setup.watch + QLatin1Char('/') + lands);
        QCOMPARE(read_all(outcome.destination), QByteArray("incoming bytes"));
    } else {
        // Rows with an empty "lands" are those where nothing was done: neither a destination nor a
        // success may be reported.
        QVERIFY(outcome.destination.isEmpty());
        QVERIFY(!outcome.success);
    }
    // Never overwritten: the file that was there is still there, or whole in the trash.
    if (occupant != Occupant::none) {
        if (occupant_trashed) {
            QCOMPARE(outcome.replaced, wanted);
            // Of the two paths that a trashed file leaves, the filter keeps the one with the
            // bytes. Exactly one proves that the occupant went there and the incoming file did
            // not.
            const QStringList trash = trashed_files(setup.sandbox).filter(QStringLiteral("files/"));
            QCOMPARE(trash.size(), 1);
            QCOMPARE(read_all(setup.sandbox.data_home() + QStringLiteral("/Trash/") + trash.first()), occupant_bytes);
        } else if (lands != QStringLiteral("Organized/Notes/notes.txt") && lands != QStringLiteral("new notes.txt")) {
            // Reached when the incoming file was numbered, sent to Duplicates or left alone. In
            // each case the occupant must still hold its own bytes under the wanted name.
            QCOMPARE(read_all(wanted), occupant_bytes);
        }
    } else if (lands != QLatin1String("trash")) {
        // With no occupant and no trash action nothing has a reason to be in the trash.
        QCOMPARE(trashed_files(setup.sandbox), QStringList{});
    }

    // Undoing the run puts back every file and empties the trash of what the run put there.
    UndoService undo(*setup.database);
    // Asked before the real undo, while the files still lie where the run put them. Each step must
    // already be foreseen as restored.
    const QList<UndoResult> preview = undo.preview_session(session);
    for (const UndoResult& would : preview) {
        QVERIFY2(would.status == UndoStatus::restored, qPrintable(describe(would)));
    }
    // The preview lists a displaced occupant as a step of its own, so a trash_older row gives 2.
    // The undo itself reports one result per operation, 1 for the same row, and a run that did
    // nothing gives 0 for both.
    QCOMPARE(preview.size(), outcome.success ? (occupant_trashed ? 2 : 1) : 0);
    const QList<UndoResult> results = undo.undo_session(session);
    QCOMPARE(results.size(), outcome.success ? 1 : 0);
    for (const UndoResult& result : results) {
        QVERIFY2(result.status == UndoStatus::restored, qPrintable(describe(result)));
    }
    // Compares names and bytes together, so it catches a file left behind, a missing file and one
    // that came back with the wrong content.
    QCOMPARE(files_with_bytes(setup.sandbox), before);
    QCOMPARE(trashed_files(setup.sandbox), QStringList{});
    // Nothing is left to undo, and a second undo of the run does nothing.
    QCOMPARE(undo.undo_session(session).size(), 0);
    QCOMPARE(files_with_bytes(setup.sandbox), before);
}

// A copied original stays in the watch folder and will be seen again. Without a memory of earlier
// copies each pass would add notes_1.txt, notes_2.txt and so on.
void TestRuleActions::copy_is_made_again_only_after_a_change() {
    Setup setup(rule_for(RuleAction::copy, ConflictPolicy::number));
    VovaDiverizuz organizer(setup.config(), setup.database.get(), nullptr, setup.rules.get());
    const FileOutcome first = organizer.organize_file(setup.incoming);
    QCOMPARE(first.message, QStringLiteral("Copied to Notes"));
    QCOMPARE(first.action, RuleAction::copy);

    const FileOutcome again = organizer.organize_file(setup.incoming);
    QCOMPARE(again.reason, DecisionReason::left_by_rule);
    QVERIFY2(again.message.startsWith(QStringLiteral("Copied before to ")), qPrintable(again.message));
    // Still the single first copy, so the second pass was not just reported as left but wrote
    // nothing.
    QCOMPARE(files_below(setup.watch + QStringLiteral("/Organized/Notes")), QStringList{"notes.txt"});

    // Changed: copied again, beside the first copy, which keeps the old bytes.
    {
        // The inner block closes the file before organize_file reads it; otherwise the appended
        // bytes could still sit in the buffer.
        QFile file(setup.incoming);
        QVERIFY(file.open(QIODevice::Append) && file.write(" and more") > 0);
    }
    const FileOutcome changed = organizer.organize_file(setup.incoming);
    QCOMPARE(changed.reason, DecisionReason::rule);
    // The first copy holds notes.txt and the policy is number, so the changed content gets the
    // next free name instead of replacing the older copy.
    QCOMPARE(changed.final_name, QStringLiteral("notes_1.txt"));
    QCOMPARE(read_all(first.destination), QByteArray("incoming bytes"));
    QCOMPARE(read_all(changed.destination), QByteArray("incoming bytes and more"));
    QCOMPARE(read_all(setup.incoming), QByteArray("incoming bytes and more"));
}

// Undoing a copy means removing it. Once somebody has edited the copy, removal would destroy the
// one place where those edits exist, so undo must refuse.
void TestRuleActions::changed_copy_is_not_removed_by_undo() {
    Setup setup(rule_for(RuleAction::copy, ConflictPolicy::number));
    VovaDiverizuz organizer(setup.config(), setup.database.get(), nullptr, setup.rules.get());
    const FileOutcome copied = organizer.organize_file(setup.incoming);
    QVERIFY(copied.success);
    {
        QFile file(copied.destination);
        // The copy now holds 11 bytes where the recorded file had 14, so it is no longer the file
        // that the operation made.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write("edited copy") > 0);
    }
    const qint64 id = setup.database->get_operation_history(1).first().id;
    UndoService undo(*setup.database);
    const UndoResult refused = undo.undo(id);
    QCOMPARE(refused.status, UndoStatus::not_the_moved_file);
    QCOMPARE(read_all(copied.destination), QByteArray("edited copy"));
    QCOMPARE(read_all(setup.incoming), QByteArray("incoming bytes"));
    // A refusal does not use up the operation: it can still be undone later.
    QVERIFY(setup.database->get_operation(id)->can_undo);
}

// The new name still matches *.txt, so the same rule meets the file again. It has to recognise its
// own result, or every pass would put another year in front.
void TestRuleActions::renamed_file_is_not_renamed_again() {
    Setup setup(rule_for(RuleAction::rename, ConflictPolicy::number, QStringLiteral("{today:yyyy} {name}{ext}")));
    VovaDiverizuz organizer(setup.config(), setup.database.get(), nullptr, setup.rules.get());
    const FileOutcome renamed = organizer.organize_file(setup.incoming);
    const QString year = QDate::currentDate().toString(QStringLiteral("yyyy"));
    QCOMPARE(renamed.final_name, year + QStringLiteral(" notes.txt"));
    QCOMPARE(renamed.message, QStringLiteral("Renamed to ") + renamed.final_name);
    // A rename stays in the folder and has no target, so the outcome carries the fixed category
    // "Renamed" in place of a folder name.
    QCOMPARE(renamed.category, QStringLiteral("Renamed"));
    // Seen again (a watch sees the new name arrive): left as it is, not "2025 2025 notes.txt".
    const FileOutcome again = organizer.organize_file(renamed.destination);
    QCOMPARE(again.reason, DecisionReason::left_by_rule);
    QCOMPARE(files_below(setup.watch), QStringList{year + QStringLiteral(" notes.txt")});

    UndoService undo(*setup.database);
    // The second look recorded no operation of its own, so the newest one is still the rename, and
    // undoing it gives back notes.txt.
    QCOMPARE(undo.undo(setup.database->get_operation_history(1).first().id).status, UndoStatus::restored);
    QCOMPARE(files_below(setup.watch), QStringList{"notes.txt"});
}

// With {counter} in the pattern the name is counted up until it is free: "note 1.txt" and "note
// 2.txt" are taken, so the file becomes "note 3.txt".
void TestRuleActions::counter_counts_to_a_free_name() {
    Setup setup(rule_for(RuleAction::rename, ConflictPolicy::skip, QStringLiteral("note {counter}{ext}")));
    setup.sandbox.write_file(QStringLiteral("watch/note 1.txt"), "one");
    setup.sandbox.write_file(QStringLiteral("watch/note 2.txt"), "two");
    VovaDiverizuz organizer(setup.config(), setup.database.get(), nullptr, setup.rules.get());
    const FileOutcome renamed = organizer.organize_file(setup.incoming);
    // The policy is skip, which would have left the file alone with reason "conflict". Reason
    // "rule" shows that a taken number counts on and is not treated as a conflict.
    QCOMPARE(renamed.reason, DecisionReason::rule);
    QCOMPARE(renamed.final_name, QStringLiteral("note 3.txt"));
    QCOMPARE(read_all(setup.watch + QStringLiteral("/note 1.txt")), QByteArray("one"));
    QCOMPARE(read_all(setup.watch + QStringLiteral("/note 3.txt")), QByteArray("incoming bytes"));
}

// Follows one trashed file through three undo attempts: refused because its old place is taken,
// then restored, then, after a second trashing, failing because the trash no longer has it.
void TestRuleActions::trashed_file_comes_back_from_the_trash() {
    SKIP_WITH_THE_TRASH(true);
    Setup setup(rule_for(RuleAction::trash, ConflictPolicy::number));
    VovaDiverizuz organizer(setup.config(), setup.database.get(), nullptr, setup.rules.get());
    const FileOutcome trashed = organizer.organize_file(setup.incoming);
    QCOMPARE(trashed.message, QStringLiteral("Moved to the trash"));
    const OperationRow row = setup.database->get_operation_history(1).first();
    QCOMPARE(row.operation_type, QStringLiteral("trash"));
    // The operation records the path inside the trash, which is where undo has to look for the
    // file.
    QCOMPARE(row.destination_path, trashed.destination);

    // Taken back meanwhile: refused, and the trash keeps the file.
    setup.sandbox.write_file(QStringLiteral("watch/notes.txt"), "a new file");
    UndoService undo(*setup.database);
    QCOMPARE(undo.undo(row.id).status, UndoStatus::original_occupied);
    QCOMPARE(read_all(trashed.destination), QByteArray("incoming bytes"));
    // Frees the old place. The refused attempt left the operation undoable, so the same row id
    // succeeds next.
    QVERIFY(QFile::remove(setup.incoming));

    QCOMPARE(undo.undo(row.id).status, UndoStatus::restored);
    QCOMPARE(read_all(setup.incoming), QByteArray("incoming bytes"));
    QCOMPARE(trashed_files(setup.sandbox), QStringList{});

    // Emptied from the trash before the undo: the file is missing, the operation stays undoable.
    const FileOutcome again = organizer.organize_file(setup.incoming);
    QVERIFY(QFile::remove(again.destination));
    // The history gives the newest operation first, so this is the second trashing and not the
    // first one or its undo.
    const qint64 again_id = setup.database->get_operation_history(1).first().id;
    QCOMPARE(undo.undo(again_id).status, UndoStatus::file_missing);
    QVERIFY(setup.database->get_operation(again_id)->can_undo);
}

void TestRuleActions::duplicate_policy_data() {
    QTest::addColumn<DuplicateAction>("policy");
    QTest::addColumn<QString>("message");
    QTest::newRow("folder") << DuplicateAction::folder << "Duplicate detected";
    QTest::newRow("trash") << DuplicateAction::trash << "Duplicate moved to the trash";
    QTest::newRow("leave") << DuplicateAction::leave << "Duplicate left in place";
}

// Runs without rules: two files with the same bytes arrive one after the other, and the configured
// policy decides what becomes of the second.
void TestRuleActions::duplicate_policy() {
    QFETCH(DuplicateAction, policy);
    QFETCH(QString, message);
    SKIP_WITH_THE_TRASH(policy == DuplicateAction::trash);
    test::TestSandbox sandbox;
    const QString watch = sandbox.make_dir(QStringLiteral("watch"));
    const QString first = sandbox.write_file(QStringLiteral("watch/invoice.pdf"), "same bytes");
    const QString second = sandbox.write_file(QStringLiteral("watch/invoice(1).pdf"), "same bytes");
    Database database(sandbox.path(QStringLiteral("store/test.db")));
    VovaDiverizuz organizer(AppConfig({.watch_folder = watch,
                                       .organized_folder = watch + QStringLiteral("/Organized"),
                                       .duplicate_folder = watch + QStringLiteral("/Duplicates"),
                                       .duplicate_action = policy}),
                            &database);
    // The first file has to be organized before the second, because the repeat is recognised by
    // what the first run recorded.
    QVERIFY(organizer.organize_file(first).success);
    const FileOutcome repeat = organizer.organize_file(second);
    QCOMPARE(repeat.reason, DecisionReason::duplicate);
    QCOMPARE(repeat.message, message);
    QCOMPARE(QFileInfo::exists(second), policy == DuplicateAction::leave);
    QCOMPARE(QFileInfo::exists(watch + QStringLiteral("/Duplicates/invoice(1).pdf")),
             policy == DuplicateAction::folder);
    QCOMPARE(trashed_files(sandbox).size(), policy == DuplicateAction::trash ? 2 : 0); // the file and its entry
    // Under leave the repeat never moved, so there is nothing to take back.
    if (policy != DuplicateAction::leave) {
        UndoService undo(database);
        QCOMPARE(undo.undo(database.get_operation_history(1).first().id).status, UndoStatus::restored);
        QCOMPARE(read_all(second), QByteArray("same bytes"));
        QCOMPARE(trashed_files(sandbox), QStringList{});
    }
}

// A rule without the new keys moves, numbers a taken name and keeps the name, as rules always did.
void TestRuleActions::rules_without_new_keys_behave_as_before() {
    // Written out by hand without keys for the action, the conflict policy and the rename pattern.
    // ordered_json keeps the order of the keys, so the dumps below compare as text.
    const nlohmann::ordered_json plain = {{"id", 1},
                                          {"name", "Notes"},
                                          {"pattern", "*.txt"},
                                          {"target_folder", "Notes"},
                                          {"conditions", nlohmann::ordered_json::object()},
                                          {"priority", 9},
                                          {"enabled", true}};
    const Rule rule = Rule::from_dict(plain);
    // Reading and writing a rule must not add keys holding default values, or old rules files
    // would change by merely being saved.
    QCOMPARE(rule.to_dict().dump(), plain.dump());
    Setup setup(rule);
    // The taken name makes the default policy visible: the incoming file must end as notes_1.txt.
    setup.sandbox.write_file(QStringLiteral("watch/Organized/Notes/notes.txt"), "the file there");
    VovaDiverizuz organizer(setup.config(), setup.database.get(), nullptr, setup.rules.get());
    const FileOutcome moved = organizer.organize_file(setup.incoming);
    QCOMPARE(moved.message, QStringLiteral("Moved to Notes"));
    QCOMPARE(moved.action, RuleAction::move);
    QCOMPARE(moved.final_name, QStringLiteral("notes_1.txt"));
    // A move is recorded as "organize" and not under the name of its action.
    QCOMPARE(setup.database->get_operation_history(1).first().operation_type, QStringLiteral("organize"));
    QCOMPARE(read_all(setup.watch + QStringLiteral("/Organized/Notes/notes.txt")), QByteArray("the file there"));
}

// Each row asks whether "name" looks more like the original than "than". A copy mark such as (1),
// " - Copy", "Copy of " or _1 counts against a name; between two plain names the shorter one wins.
void TestRuleActions::original_looking_name_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("than");
    QTest::addColumn<bool>("kept");
    QTest::newRow("browser's (1)") << "invoice_march.pdf"
                                   << "invoice_march(1).pdf" << true;
    // The first pair swapped: the answer must turn round with the arguments.
    QTest::newRow("the other way") << "invoice_march(1).pdf"
                                   << "invoice_march.pdf" << false;
    QTest::newRow("blank and (2)") << "photo.jpg"
                                   << "photo (2).jpg" << true;
    QTest::newRow("file manager's copy") << "report.docx"
                                         << "report - Copy.docx" << true;
    QTest::newRow("copy of") << "report.docx"
                             << "Copy of report.docx" << true;
    QTest::newRow("numbered by a move") << "notes.txt"
                                        << "notes_1.txt" << true;
    QTest::newRow("both plain: the shorter") << "a.txt"
                                             << "abc.txt" << true;
    QTest::newRow("both plain: the longer") << "abcd.txt"
                                            << "abc.txt" << false;
    // Equal length gives no winner, so the answer is false and the file that was there first is
    // not replaced without need.
    QTest::newRow("same length: the first stays") << "abc.txt"
                                                  << "xyz.txt" << false;
}

void TestRuleActions::original_looking_name() {
    QFETCH(QString, name);
    QFETCH(QString, than);
    QFETCH(bool, kept);
    QCOMPARE(looks_more_original(name, than), kept);
}

void TestRuleActions::keep_shortest_name_keeps_the_original_looking_copy_data() {
    QTest::addColumn<DuplicateAction>("policy");
    QTest::newRow("repeats to the folder") << DuplicateAction::folder;
    QTest::newRow("repeats to the trash") << DuplicateAction::trash;
}

// invoice_march(1).pdf arrives first, invoice_march.pdf second: the second is kept in the first's
// folder, the first becomes the repeat; the plan says so beforehand, and undoing the move puts both
// back where they were.
void TestRuleActions::keep_shortest_name_keeps_the_original_looking_copy() {
    QFETCH(DuplicateAction, policy);
    SKIP_WITH_THE_TRASH(policy == DuplicateAction::trash);
    test::TestSandbox sandbox;
    const QString watch = sandbox.make_dir(QStringLiteral("watch"));
    const QString first = sandbox.write_file(QStringLiteral("watch/invoice_march(1).pdf"), "same bytes");
    Database database(sandbox.path(QStringLiteral("store/test.db")));
    const AppConfig config({.watch_folder = watch,
                            .organized_folder = watch + QStringLiteral("/Organized"),
                            .duplicate_folder = watch + QStringLiteral("/Duplicates"),
                            .duplicate_action = policy,
                            .keep_shortest_name = true});
    VovaDiverizuz organizer(config, &database);
    const FileOutcome filed = organizer.organize_file(first);
    QVERIFY(filed.success);
    // Written after the first file is filed, so the first is already known when this one arrives.
    // The snapshot that follows therefore holds the filed first copy and the waiting second one.
    const QString second = sandbox.write_file(QStringLiteral("watch/invoice_march.pdf"), "same bytes");
    const QMap<QString, QByteArray> before = files_with_bytes(sandbox);

    Planner planner(config, &database, nullptr, nullptr);
    // The plan has to be made before organize_file changes the files it looks at. Destination,
    // message and category must then match what really happens.
    const FileOutcome plan = planner.plan_file(second);
    const FileOutcome kept = organizer.organize_file(second);
    QCOMPARE(kept.reason, DecisionReason::duplicate);
    QCOMPARE(kept.message, QStringLiteral("Kept instead of invoice_march(1).pdf"));
    QCOMPARE(kept.replaced, filed.destination);
    QCOMPARE(kept.destination, watch + QStringLiteral("/Organized/Documents/invoice_march.pdf"));
    QCOMPARE(plan.destination, kept.destination);
    QCOMPARE(plan.message, kept.message);
    QCOMPARE(plan.category, kept.category);
    QVERIFY(!QFileInfo::exists(filed.destination));
    if (policy == DuplicateAction::folder) {
        // The displaced file keeps its own name in Duplicates, although it had been filed under
        // Organized before.
        QCOMPARE(read_all(watch + QStringLiteral("/Duplicates/invoice_march(1).pdf")), QByteArray("same bytes"));
    } else {
        QCOMPARE(trashed_files(sandbox).size(), 2);
    }
    // One repeat is counted, even though the file that just arrived is the one that was kept.
    QCOMPARE(organizer.get_stats().duplicates, 1);

    UndoService undo(database);
    // The swap moved two files but is a single operation. One undo must return both, and
    // also_restored names the one that went back to its filed place.
    const UndoResult result = undo.undo(database.get_operation_history(1).first().id);
    QCOMPARE(result.status, UndoStatus::restored);
    QCOMPARE(result.also_restored, filed.destination);
    QCOMPARE(files_with_bytes(sandbox), before);
    QCOMPARE(trashed_files(sandbox), QStringList{});
}

// Supplies main() without a GUI application. The class with Q_OBJECT lives in this .cpp, so its
// moc output has to be included after it.
QTEST_GUILESS_MAIN(TestRuleActions)
#include "tst_rule_actions.moc"
