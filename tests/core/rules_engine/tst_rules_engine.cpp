// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/core/rules_engine/rules_engine.h"
#include "tests/support/json_text.h"
#include "tests/support/log_capture.h"
#include "tests/support/read_all.h"
#include "tests/support/symlink.h"
#include "tests/support/test_sandbox.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <atomic>
#include <thread>

using namespace ordivane;
using json = nlohmann::ordered_json;

namespace {

// The name is relative, so both a default-constructed engine and read_all(RULES_FILE) resolve it
// against the current directory. Tests that seed a file write it under the sandbox's "work/"
// folder, and the sandbox has to exist before the engine is constructed.
const QString RULES_FILE = QStringLiteral("organization_rules.json");

using ordivane::test::read_all;

// Expected texts are written here with bare "\n"; on Windows each one becomes "\r\n", the line
// ending a saved file is expected to have there. Pass only text with bare "\n": text that already
// holds "\r\n" would come out as "\r\r\n".
QByteArray platform_lines(QByteArray text) {
#ifdef Q_OS_WIN
    text.replace("\n", "\r\n");
#endif
    return text;
}

// Keeps the list order, so one comparison of names checks both which rules are present and how
// they are sorted.
QStringList names_of(const QList<Rule>& rules) {
    QStringList names;
    for (const Rule& rule : rules) {
        names.append(rule.name);
    }
    return names;
}

// By default the pattern fits every name. Priority comes before pattern here but is the last
// argument passed to Rule. The conditions are json::object() because a default-constructed json is
// null, not an empty object.
Rule make_rule(int id, const char* name, int priority, const char* pattern = "*", const char* target = "T") {
    return Rule(id, QString::fromUtf8(name), QString::fromUtf8(pattern), QString::fromUtf8(target), json::object(),
                priority);
}

// The exact bytes expected from a first start: key order, two-space indent, one array element per
// line and no line break at the end. Two tests compare files with it byte for byte, so a change to
// the built-in rules or to the file layout must be repeated here.
const QByteArray DEFAULTS_TEXT = R"([
  {
    "id": 1,
    "name": "Screenshots",
    "pattern": "*screenshot*",
    "target_folder": "Screenshots",
    "conditions": {},
    "priority": 10,
    "enabled": true
  },
  {
    "id": 2,
    "name": "Downloads",
    "pattern": "*download*",
    "target_folder": "Downloads",
    "conditions": {},
    "priority": 9,
    "enabled": true
  },
  {
    "id": 3,
    "name": "Invoices",
    "pattern": "*invoice*",
    "target_folder": "Finance/Invoices",
    "conditions": {
      "extensions": [
        ".pdf"
      ]
    },
    "priority": 8,
    "enabled": true
  },
  {
    "id": 4,
    "name": "Large Videos",
    "pattern": "*.mp4",
    "target_folder": "Videos/Large",
    "conditions": {
      "min_size_mb": 100
    },
    "priority": 7,
    "enabled": true
  },
  {
    "id": 5,
    "name": "Old Documents",
    "pattern": "*.pdf",
    "target_folder": "Archive/Old",
    "conditions": {
      "older_than_days": 365
    },
    "priority": 6,
    "enabled": true
  },
  {
    "id": 6,
    "name": "Photos with GPS",
    "pattern": "*.jpg",
    "target_folder": "Photos/Locations",
    "conditions": {
      "has_gps": true
    },
    "priority": 5,
    "enabled": true
  }
])";

} // namespace

// Exercises RulesEngine through its rules file, its list of rules, its answers for file paths and
// its log messages. Qt Test runs each private slot as a test; a slot ending in _data fills a
// table, and the slot of the same name without the ending runs once per row. The class has no
// fields: a test that needs files creates its own sandbox first, seeds the rules file if it wants
// one, and only then constructs the engine, because construction already loads or creates the
// file. Many tests then reread the file, or open a second engine, to show that memory and disk
// agree.
class TestRulesEngine final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void first_start_writes_the_defaults();
    void empty_list_loads_empty();
    void equal_priorities_keep_file_order();
    void added_rule_goes_after_equal_priority();
    void defaults_route_files_data();
    void defaults_route_files();
    void bad_file_rejected_whole_data();
    void bad_file_rejected_whole();
    void oversized_file_refused_data();
    void oversized_file_refused();
    void unreadable_file_is_kept_aside();
    void unknown_condition_keys_survive();
    void layout_of_texts_and_numbers();
    void changes_rewrite_the_file();
    void update_replaces_by_id_and_resorts();
    void next_id();
    void save_failure_keeps_list_in_use();
    void empty_target_stops_the_walk();
    void apply_and_change_from_two_threads();
    void prepared_patterns_follow_every_change();
    void default_file_keeps_its_bytes();
    void later_keys_survive_a_save();
    void content_needed_by_matching_rules_data();
    void content_needed_by_matching_rules();
    void rules_for_some_folders();
};

// No rules file is seeded, so the constructor itself has to produce the defaults, both in memory
// and on disk.
void TestRulesEngine::first_start_writes_the_defaults() {
    test::TestSandbox sandbox;
    test::LogCapture capture;
    const RulesEngine engine;
    QCOMPARE(engine.rules_file(), RULES_FILE);
    const QString written = QDir(sandbox.work_dir()).filePath(RULES_FILE);
    QCOMPARE(read_all(written), platform_lines(DEFAULTS_TEXT));
    QCOMPARE(engine.rules(), RulesEngine::default_rules());
    QList<int> priorities;
    for (const Rule& rule : engine.rules()) {
        priorities.append(rule.priority);
        QVERIFY(rule.enabled);
    }
    QCOMPARE(priorities, (QList<int>{10, 9, 8, 7, 6, 5}));
    // Comparing the whole message list, not just looking for one entry, also shows that a first
    // start logs neither a "Loaded" line nor an error about the missing file.
    QCOMPARE(capture.messages(), QStringList{QStringLiteral("Saved 6 rules")});

    // The next start reads the file back instead of recreating it.
    capture.clear();
    const RulesEngine again;
    QCOMPARE(again.rules(), RulesEngine::default_rules());
    QCOMPARE(capture.messages(), QStringList{QStringLiteral("Loaded 6 rules")});
}

// An existing "[]" is a valid list and differs from a missing file: it loads as zero rules, and
// the defaults are not put back.
void TestRulesEngine::empty_list_loads_empty() {
    test::TestSandbox sandbox;
    const QString path = sandbox.write_file(QStringLiteral("work/") + RULES_FILE, "[]");
    test::LogCapture capture;
    RulesEngine engine;
    QVERIFY(engine.rules().isEmpty());
    QCOMPARE(capture.messages(), QStringList{QStringLiteral("Loaded 0 rules")});
    QCOMPARE(read_all(path), QByteArray("[]"));
    QVERIFY(!engine.apply_rules(QStringLiteral("/d/screenshot.png")).has_value());
    engine.save_rules();
    // An empty list is saved as two characters without a line break, so this comparison needs no
    // platform_lines.
    QCOMPARE(read_all(path), QByteArray("[]"));
}

// Sorting by priority has to be stable. The file holds 5, 9, 5; "nine" moves to the front and the
// two fives keep the order they had in the file.
void TestRulesEngine::equal_priorities_keep_file_order() {
    test::TestSandbox sandbox;
    sandbox.write_file(QStringLiteral("work/") + RULES_FILE, R"([
        {"id": 1, "name": "first five", "pattern": "*.txt", "target_folder": "A", "priority": 5},
        {"id": 2, "name": "nine", "pattern": "*.txt", "target_folder": "B", "priority": 9},
        {"id": 3, "name": "second five", "pattern": "*", "target_folder": "C", "priority": 5}])");
    test::LogCapture capture;
    const RulesEngine engine;
    QCOMPARE(names_of(engine.rules()),
             (QStringList{QStringLiteral("nine"), QStringLiteral("first five"), QStringLiteral("second five")}));
    // a.txt fits all three patterns and gets "B" from the rule with the highest priority. a.md
    // fits only "*", so the walk passes "nine" and "first five" before it reaches "C".
    QCOMPARE(engine.apply_rules(QStringLiteral("/d/a.txt")), std::optional(QStringLiteral("B")));
    QCOMPARE(engine.apply_rules(QStringLiteral("/d/a.md")), std::optional(QStringLiteral("C")));
    // A match is logged with the file's name without its folder, and rules that were passed over
    // leave no INFO line.
    QCOMPARE(capture.messages_at(QStringLiteral("INFO")),
             (QStringList{QStringLiteral("Loaded 3 rules"), QStringLiteral("Rule 'nine' matched for a.txt"),
                          QStringLiteral("Rule 'second five' matched for a.md")}));
}

// The defaults have priorities 10 down to 5. A new 5 therefore goes last, behind "Photos with
// GPS", and a new 10 goes second, behind "Screenshots".
void TestRulesEngine::added_rule_goes_after_equal_priority() {
    test::TestSandbox sandbox;
    RulesEngine engine;
    engine.add_rule(make_rule(engine.get_next_id(), "late five", 5));
    engine.add_rule(make_rule(engine.get_next_id(), "top", 10));
    const QStringList names = names_of(engine.rules());
    QCOMPARE(names.size(), 8);
    QCOMPARE(names.mid(0, 2), (QStringList{QStringLiteral("Screenshots"), QStringLiteral("top")}));
    QCOMPARE(names.mid(6), (QStringList{QStringLiteral("Photos with GPS"), QStringLiteral("late five")}));
    // The first added rule got id 7, one above the highest default id, and stays last although
    // "top" was added after it.
    QCOMPARE(engine.rules().last().id, 7);
    // The file follows the list order.
    const json saved = json::parse(read_all(RULES_FILE).toStdString());
    QCOMPARE(saved.size(), std::size_t{8});
    QCOMPARE(QString::fromStdString(saved[1]["name"].get<std::string>()), QStringLiteral("top"));
    QCOMPARE(QString::fromStdString(saved[7]["name"].get<std::string>()), QStringLiteral("late five"));
}

void TestRulesEngine::defaults_route_files_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("size_mb");
    QTest::addColumn<int>("age_days");
    QTest::addColumn<bool>("gps");
    QTest::addColumn<QString>("target"); // empty: no rule
    const auto row = [](const char* name, qint64 size, int age, bool gps, const char* target) {
        // The file name doubles as the row's tag, so a failing row is reported by the name it
        // tested.
        QTest::newRow(name) << QString::fromUtf8(name) << size << age << gps << QString::fromUtf8(target);
    };
    // The capital S is deliberate input: the default pattern is "*screenshot*", so a match needs
    // matching that ignores case.
    row("Screenshot 2026-01-01.png", 0, 0, false, "Screenshots");
    // This file fits two rules, Invoices (priority 8) and, being 2000 days old, Old Documents
    // (priority 6). The higher priority decides.
    row("Invoice_2019.pdf", 0, 2000, false, "Finance/Invoices");
    // The name fits "*invoice*", but the rule's extension list holds only ".pdf". No other default
    // pattern fits a .docx, so the result is no rule at all.
    row("Invoice_2019.docx", 0, 2000, false, "");
    // With GPS data the file also fits the photo rule at priority 5, but Downloads at priority 9
    // comes first.
    row("my_download.jpg", 0, 0, true, "Downloads");
    row("beach.jpg", 0, 0, true, "Photos/Locations");
    row("beach.JPG", 0, 0, false, "");
    row("clip.mp4", 150, 0, false, "Videos/Large");
    row("small clip.mp4", 50, 0, false, "");
    row("taxes.pdf", 0, 400, false, "Archive/Old");
    // The other side of the age limit: 364 days, plus the minute the test adds, is still less than
    // 365.
    row("recent.pdf", 0, 364, false, "");
}

void TestRulesEngine::defaults_route_files() {
    QFETCH(QString, name);
    QFETCH(qint64, size_mb);
    QFETCH(int, age_days);
    QFETCH(bool, gps);
    QFETCH(QString, target);
    test::TestSandbox sandbox;
    // The file has to be real, because the size and age conditions are answered from the file on
    // disk and not from the analysis record.
    const QString path = sandbox.write_file(QStringLiteral("watch/") + name, QByteArray());
    {
        // The inner scope closes the file before the engine looks at it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Sets the length without supplying any content: 150 becomes 150 * 1048576 = 157,286,400
        // bytes. It has to come before the time is set, since changing the size can renew the
        // modification time.
        QVERIFY(file.resize(size_mb * 1048576));
        // The extra minute puts the file just past a whole number of days, so the result does not
        // hang on the moments between this call and the engine's check. For age 0 it also keeps
        // the time out of the future.
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addDays(-age_days).addSecs(-60),
                                 QFileDevice::FileModificationTime));
    }
    const RulesEngine engine;
    AnalysisRecord record;
    if (gps) {
        // The GPS condition gets its answer from this entry. In the other rows the key is absent,
        // not false.
        record.metadata["has_gps"] = true;
    }
    const std::optional<QString> answer = engine.apply_rules(path, &record);
    QCOMPARE(answer.value_or(QString()), target);
    // value_or turns "no match" and "matched an empty target" into the same empty string, so this
    // second check is what tells them apart.
    QCOMPARE(answer.has_value(), !target.isEmpty());
    // Without an analysis record nothing reaches the GPS rule.
    if (target == QStringLiteral("Photos/Locations")) {
        QVERIFY(!engine.apply_rules(path).has_value());
    }
}

void TestRulesEngine::bad_file_rejected_whole_data() {
    QTest::addColumn<QByteArray>("content");
    // A valid rule with pattern "*" placed first in several rows. If loading kept the elements
    // before the bad one, this rule would answer for every path.
    const QByteArray good = R"({"id": 1, "name": "ok", "pattern": "*", "target_folder": "T"})";
    QTest::newRow("element without target_folder")
        << QByteArray("[" + good + R"(, {"id": 2, "name": "bad", "pattern": "*"}])");
    QTest::newRow("element not an object") << QByteArray("[" + good + R"(, "rule"])");
    // The text ends right after a comma, like a file whose writing was cut short.
    QTest::newRow("invalid json") << QByteArray("[" + good + ",");
    QTest::newRow("not a list") << QByteArray(R"({"rules": []})");
    QTest::newRow("wrong value type") << QByteArray("[" + good + R"(, {"id": 2, "name": "b", "pattern": "*",
                                                                    "target_folder": "T", "priority": "high"}])");
    QTest::newRow("empty file") << QByteArray();
    // The byte 0xff cannot occur in UTF-8, while the JSON around it is well formed, so only the
    // encoding can be what gets this row rejected.
    QTest::newRow("invalid utf-8") << QByteArray("[{\"id\": 1, \"name\": \"\xff\", \"pattern\": \"*\", "
                                                 "\"target_folder\": \"T\"}]");
    // 200 KB nested 100,000 levels deep, inside a rule's conditions and as the list itself.
    QTest::newRow("conditions nested 100,000 levels")
        << QByteArray(R"([{"id": 1, "name": "deep", "pattern": "*", "target_folder": "T", "conditions": {"a": )" +
                      QByteArray(100000, '[') + QByteArray(100000, ']') + "}}]");
    QTest::newRow("list nested 100,000 levels") << QByteArray(100000, '[') + QByteArray(100000, ']');
}

void TestRulesEngine::bad_file_rejected_whole() {
    QFETCH(QByteArray, content);
    test::TestSandbox sandbox;
    const QString path = sandbox.write_file(QStringLiteral("work/") + RULES_FILE, content);
    test::LogCapture capture;
    const RulesEngine engine;
    QVERIFY(engine.rules().isEmpty());
    // Not even the valid "*" rule that opens some of the rows may answer after a failed load.
    QVERIFY(!engine.apply_rules(QStringLiteral("/d/anything")).has_value());
    const QStringList errors = capture.messages_at(QStringLiteral("ERROR"));
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors[0].startsWith(QStringLiteral("Failed to load rules: ")), qPrintable(errors[0]));
    // The row tag selects the two deeply nested rows. Their exact message is checked to show that
    // the depth limit rejected them and not some other parse error.
    if (QByteArray(QTest::currentDataTag()).contains("nested")) {
        QCOMPARE(errors[0], QStringLiteral("Failed to load rules: the document is nested deeper than 64 levels"));
    }
    // The error is the only message: there is no "Loaded" line, and no "Saved" line from writing
    // defaults over a file that could not be read.
    QCOMPARE(capture.messages().size(), 1);
    QCOMPARE(read_all(path), content);
}

void TestRulesEngine::oversized_file_refused_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason");
    const QByteArray rule = R"({"id": 1, "name": "r", "pattern": "*.x", "target_folder": "T"})";
    // An empty list padded past the size limit: it would load, were it read.
    QTest::newRow("one byte over 10 MB") << QByteArray("[" + QByteArray(10 * 1024 * 1024 - 1, ' ') + "]")
                                         << "is larger than its limit of 10 MB";
    QByteArray many = "[" + rule;
    // Counting starts at 1 because the first rule is already in the text, so the loop adds 10,000
    // more. The whole text stays far below 10 MB, which leaves the rule count as the only limit it
    // can hit. All the rules share id 1, so the count is of elements, not of distinct ids.
    for (int i = 1; i < 10'001; ++i) {
        many += ",\n" + rule;
    }
    many += "]";
    QTest::newRow("10,001 rules") << many << "holds 10001 rules, more than its limit of 10000";
}

// Refused whole before it costs minutes and gigabytes, the file and the limit named, the file
// left as it is.
void TestRulesEngine::oversized_file_refused() {
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    test::TestSandbox sandbox;
    const QString path = sandbox.write_file(QStringLiteral("work/") + RULES_FILE, content);
    test::LogCapture capture;
    const RulesEngine engine;
    QVERIFY(engine.rules().isEmpty());
    QCOMPARE(capture.messages_at(QStringLiteral("ERROR")),
             QStringList{QStringLiteral("Failed to load rules: %1 %2").arg(RULES_FILE, reason)});
    QCOMPARE(read_all(path), content);
}

void TestRulesEngine::unreadable_file_is_kept_aside() {
    test::TestSandbox sandbox;
    // Well-formed JSON, but the rule has no target_folder, so the load rejects it.
    const QByteArray broken = R"([{"id": 1, "name": "mine", "pattern": "*"}])";
    const QString path = sandbox.write_file(QStringLiteral("work/") + RULES_FILE, broken);
    const QString kept = path + QStringLiteral(".unreadable");
    {
        RulesEngine engine;
        QVERIFY(engine.rules().isEmpty());
        QVERIFY(!QFileInfo::exists(kept)); // loading alone never moves or writes anything
        test::LogCapture capture;
        // After the failed load the list is empty, so the next id is 1. Adding the rule triggers a
        // save, and that save first moves the rejected file aside instead of overwriting it.
        engine.add_rule(make_rule(engine.get_next_id(), "new", 0));
        QCOMPARE(read_all(kept), broken);
        // The new file holds just the added rule; nothing from the rejected file is carried over.
        QCOMPARE(json::parse(read_all(path).toStdString()).size(), std::size_t{1});
        QCOMPARE(
            capture.messages_at(QStringLiteral("WARNING")),
            QStringList{QStringLiteral("Kept the unreadable rules file as ") + QFileInfo(kept).absoluteFilePath()});
        QVERIFY(capture.contains(QStringLiteral("Saved 1 rules")));
        // Only the first save after the failed load moves a file.
        capture.clear();
        // Id 1 is the rule added above. This second save finds a file the engine wrote itself, so
        // there is nothing to keep aside.
        engine.toggle_rule(1);
        QCOMPARE(capture.messages_at(QStringLiteral("WARNING")), QStringList());
        QCOMPARE(read_all(kept), broken);
    }
    // A second unreadable file never replaces the first kept copy.
    sandbox.write_file(QStringLiteral("work/") + RULES_FILE, "[oops");
    {
        RulesEngine engine;
        // A plain save without any change is enough to move the unreadable file aside. As
        // ".unreadable" is already taken, the copy gets the ending ".unreadable-2".
        engine.save_rules();
        QCOMPARE(read_all(kept), broken);
        QCOMPARE(read_all(path + QStringLiteral(".unreadable-2")), QByteArray("[oops"));
        QCOMPARE(read_all(path), QByteArray("[]"));
    }
}

// Unknown keys are treated differently by level: "note" on the rule itself is gone after a save,
// while unknown keys inside "conditions" come back with their order and nested values, including
// null.
void TestRulesEngine::unknown_condition_keys_survive() {
    test::TestSandbox sandbox;
    const QString path = sandbox.write_file(QStringLiteral("work/") + RULES_FILE, R"([
      {"note": "dropped", "id": 4, "name": "custom", "pattern": "*.TXT", "target_folder": "Notes",
       "conditions": {"zz_tag": {"b": [1, 2.5, "x"], "a": null}, "extensions": [".txt"], "min_size_mbb": 3},
       "priority": 2, "enabled": false}])");
    RulesEngine engine;
    // Turns the rule from disabled to enabled, which both causes the save checked next and lets
    // the rule match at the end.
    engine.toggle_rule(4);
    const QByteArray expected = R"([
  {
    "id": 4,
    "name": "custom",
    "pattern": "*.TXT",
    "target_folder": "Notes",
    "conditions": {
      "zz_tag": {
        "b": [
          1,
          2.5,
          "x"
        ],
        "a": null
      },
      "extensions": [
        ".txt"
      ],
      "min_size_mbb": 3
    },
    "priority": 2,
    "enabled": true
  }
])";
    QCOMPARE(read_all(path), platform_lines(expected));
    // The file is one byte long and still matches, so the unknown keys "zz_tag" and "min_size_mbb"
    // do not take part in matching.
    const QString file = sandbox.write_file(QStringLiteral("x/a.txt"), "x");
    QCOMPARE(engine.apply_rules(file), std::optional(QStringLiteral("Notes")));
}

void TestRulesEngine::layout_of_texts_and_numbers() {
    // The numbers sit on both sides of the points where the notation changes: 1e15 is written out
    // in full but 1e16 as 1e+16, and 0.0001 in full but 0.00001 as 1e-05. A whole float keeps its
    // ".0" so that it reads back as a float and not as an integer.
    const json conditions = json::parse(R"({"whole_float": 100.0, "fraction": 1.5, "huge": 1e16, "big": 1e15,
        "tiny": 0.00001, "small": 0.0001, "third": 0.3333333333333333, "negative": -2.5e-7, "int": -12,
        "list": [], "object": {}, "none": null})");
    const Rule rule(3, QStringLiteral(u"Café ☕ \U0001F600"), QStringLiteral("a\"b\\c\nd\te\x7f/"),
                    QStringLiteral(u"Über/Ordner"), conditions, 0, false);
    const QByteArray expected = R"([
  {
    "id": 3,
    "name": "Caf\u00e9 \u2615 \ud83d\ude00",
    "pattern": "a\"b\\c\nd\te\u007f/",
    "target_folder": "\u00dcber/Ordner",
    "conditions": {
      "whole_float": 100.0,
      "fraction": 1.5,
      "huge": 1e+16,
      "big": 1000000000000000.0,
      "tiny": 1e-05,
      "small": 0.0001,
      "third": 0.3333333333333333,
      "negative": -2.5e-07,
      "int": -12,
      "list": [],
      "object": {},
      "none": null
    },
    "priority": 0,
    "enabled": false
  }
])";
    const QByteArray text = rules_file_text({rule});
    QCOMPARE(text, platform_lines(expected));
    for (const char c : text) {
        // The cast matters: where char is signed, a byte of 0x80 or above would be negative and
        // pass the comparison.
        QVERIFY(static_cast<unsigned char>(c) < 0x80);
    }
    QCOMPARE(rules_file_text({}), QByteArray("[]"));
    // The text reads back to the same rule.
    QCOMPARE(Rule::from_dict(json::parse(text.toStdString())[0]), rule);
}

void TestRulesEngine::changes_rewrite_the_file() {
    test::TestSandbox sandbox;
    RulesEngine engine;
    const QByteArray defaults = read_all(RULES_FILE);
    struct Step {
        const char* what;
        std::function<void()> change;
    };
    // A change that names an unknown id leaves the list alone but still saves it. The "ghost" has
    // priority 100, so it would show at the head of the list if an update ever inserted it.
    const std::vector<Step> no_ops = {
        {"toggle unknown id", [&] { engine.toggle_rule(99); }},
        {"remove unknown id", [&] { engine.remove_rule(99); }},
        {"update unknown id", [&] { engine.update_rule(make_rule(99, "ghost", 100)); }},
    };
    for (const Step& step : no_ops) {
        // Without deleting the file first, a skipped save would go unnoticed, because the content
        // would be the same either way.
        QVERIFY(QFile::remove(RULES_FILE));
        test::LogCapture capture;
        step.change();
        QVERIFY2(QFileInfo::exists(RULES_FILE), step.what);
        QCOMPARE(read_all(RULES_FILE), defaults);
        QCOMPARE(capture.messages(), QStringList{QStringLiteral("Saved 6 rules")});
        QCOMPARE(engine.rules(), RulesEngine::default_rules());
    }
    engine.toggle_rule(2);
    // Index 1 is still Downloads: switching a rule off leaves it in its place in the list.
    QVERIFY(!engine.rules()[1].enabled);
    QCOMPARE(names_of(engine.rules()), names_of(RulesEngine::default_rules()));
    // download.bin fits only the rule that was just switched off, so there is no answer.
    QVERIFY(!engine.apply_rules(QStringLiteral("/d/download.bin")).has_value());
    // add_rule accepts an id that is already in use. For a moment Downloads and "twin" both have
    // id 2, and removing that id takes out both, leaving five rules.
    engine.add_rule(make_rule(2, "twin", 0));
    engine.remove_rule(2); // every rule with that id
    QCOMPARE(names_of(engine.rules()),
             (QStringList{QStringLiteral("Screenshots"), QStringLiteral("Invoices"), QStringLiteral("Large Videos"),
                          QStringLiteral("Old Documents"), QStringLiteral("Photos with GPS")}));
    // A second engine reads the list from disk, which shows that the last change was saved in
    // full.
    const RulesEngine reread;
    QCOMPARE(reread.rules(), engine.rules());
}

void TestRulesEngine::update_replaces_by_id_and_resorts() {
    test::TestSandbox sandbox;
    RulesEngine engine;
    Rule invoices = engine.rules()[2];
    // Raises Invoices from 8 to 10, a tie with Screenshots. It moves ahead of Downloads at 9 but
    // stays behind Screenshots.
    invoices.priority = 10;
    engine.update_rule(invoices);
    QCOMPARE(names_of(engine.rules()).mid(0, 3),
             (QStringList{QStringLiteral("Screenshots"), QStringLiteral("Invoices"), QStringLiteral("Downloads")}));
    QCOMPARE(test::json_text(engine.rules()[1].conditions),
             test::json_text(json::parse(R"({"extensions": [".pdf"]})")));
    QCOMPARE(engine.rules().size(), 6);
}

// The next id is the highest id in the list plus one, neither the count plus one nor the first
// gap: ids 1, 7 and 2 give 8. Once 7 is removed the highest is 2, so the answer drops to 3 and
// higher ids can be given out again.
void TestRulesEngine::next_id() {
    test::TestSandbox sandbox;
    sandbox.write_file(QStringLiteral("work/") + RULES_FILE, "[]");
    RulesEngine engine;
    QCOMPARE(engine.get_next_id(), 1);
    engine.add_rule(make_rule(1, "a", 0));
    engine.add_rule(make_rule(7, "b", 3));
    engine.add_rule(make_rule(2, "c", 0));
    QCOMPARE(engine.get_next_id(), 8);
    engine.remove_rule(7);
    QCOMPARE(engine.get_next_id(), 3);
}

void TestRulesEngine::save_failure_keeps_list_in_use() {
    test::TestSandbox sandbox;
    const QString path = sandbox.path(QStringLiteral("missing/folder/rules.json"));
    test::LogCapture capture;
    // The file is missing, so the engine takes the defaults and tries to write them. The write
    // fails because the folder does not exist, and the list in memory has to stay usable all the
    // same.
    RulesEngine engine(path);
    QCOMPARE(engine.rules(), RulesEngine::default_rules());
    QVERIFY(!QFileInfo::exists(path));
    QStringList errors = capture.messages_at(QStringLiteral("ERROR"));
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors[0].startsWith(QStringLiteral("Failed to save rules: ")), qPrintable(errors[0]));
    QVERIFY(!capture.contains(QStringLiteral("Saved")));
    QCOMPARE(engine.apply_rules(QStringLiteral("/d/screenshot.png")), std::optional(QStringLiteral("Screenshots")));
    // The next change tries again and succeeds once the folder exists.
    sandbox.make_dir(QStringLiteral("missing/folder"));
    // Any later change saves the whole list again, so the earlier failure needs no special
    // handling by the caller.
    engine.toggle_rule(1);
    QCOMPARE(test::json_text(json::parse(read_all(path).toStdString())[0]["enabled"]), QStringLiteral("false"));
}

void TestRulesEngine::empty_target_stops_the_walk() {
    test::TestSandbox sandbox;
    sandbox.write_file(QStringLiteral("work/") + RULES_FILE, R"([
        {"id": 1, "name": "blank", "pattern": "*.txt", "target_folder": "", "priority": 2},
        {"id": 2, "name": "later", "pattern": "*.txt", "target_folder": "Later", "priority": 1}])");
    const RulesEngine engine;
    // An empty target is still a match: the result holds an empty string and is not nullopt, and
    // "later" is never asked. Callers have to test whether there is a value, not whether the text
    // is empty.
    QCOMPARE(engine.apply_rules(QStringLiteral("/d/a.txt")), std::optional(QString()));
}

// The worker applies while the GUI thread flips a higher-priority rule in and out. Every answer
// must come from a whole list (before or after a change), and every listing must be sorted.
void TestRulesEngine::apply_and_change_from_two_threads() {
    test::TestSandbox sandbox;
    sandbox.write_file(QStringLiteral("work/") + RULES_FILE, "[]");
    RulesEngine engine;
    // In place before the worker starts and never removed, so for this file a missing answer is
    // always an error.
    engine.add_rule(make_rule(1, "base", 1, "*.txt", "Base"));
    const QString file = sandbox.write_file(QStringLiteral("in/a.txt"), "x");

    std::atomic<bool> done{false};
    std::atomic<int> applied{0};
    // The worker counts problems instead of checking with QVERIFY, which on failure would merely
    // return from the lambda. The counter is checked after the join.
    std::atomic<int> inconsistent{0};
    std::thread worker([&] {
        while (!done.load()) {
            const std::optional<QString> answer = engine.apply_rules(file);
            if (!answer || (*answer != QStringLiteral("Base") && *answer != QStringLiteral("Top"))) {
                ++inconsistent;
            }
            ++applied;
        }
    });
    for (int round = 0; round < 60; ++round) {
        // Each round moves the right answer from "Base" to "Top" and back: the added rule wins
        // with priority 5, and the update then drops it to 0 and to a pattern that does not fit.
        // The worker cannot know which step it meets, so it accepts both answers.
        engine.add_rule(make_rule(2, "top", 5, "*.txt", "Top"));
        Rule changed = make_rule(2, "top", 0, "*.md", "Top");
        engine.update_rule(changed); // now sorted below "base" and not matching
        engine.toggle_rule(2);
        engine.remove_rule(2);
        const QList<Rule> listed = engine.rules();
        QVERIFY(std::is_sorted(listed.begin(), listed.end(),
                               [](const Rule& a, const Rule& b) { return a.priority > b.priority; }));
    }
    // Waits, up to the macro's time limit, until the worker has made more than 100 calls, in case
    // the rounds finished sooner. The flag may be set only after this, since it stops the
    // counting.
    QTRY_VERIFY(applied.load() > 100);
    done = true;
    worker.join();
    QCOMPARE(inconsistent.load(), 0);
    QCOMPARE(names_of(engine.rules()), QStringList{QStringLiteral("base")});
}

// The engine prepares each pattern when the list changes; every kind of change must be seen by
// the next file, and a broken expression must still fail each file it is tried on.
void TestRulesEngine::prepared_patterns_follow_every_change() {
    test::TestSandbox sandbox;
    const QString path = sandbox.write_file(QStringLiteral("work/") + RULES_FILE, "[]");
    RulesEngine engine;
    const QString a_txt = QStringLiteral("/d/a.txt");
    const QString b_md = QStringLiteral("/d/B.md");
    QVERIFY(!engine.apply_rules(a_txt).has_value());

    engine.add_rule(make_rule(1, "texts", 5, "*.TXT", "Texts"));
    QCOMPARE(engine.apply_rules(a_txt), std::optional(QStringLiteral("Texts")));
    QVERIFY(!engine.apply_rules(b_md).has_value());

    // Same id, new pattern, so the old prepared pattern must be replaced. This one is a regular
    // expression, and since "^b" fits /d/B.md it is tried on the file name and not just on the
    // full path, ignoring case.
    engine.update_rule(make_rule(1, "b files", 5, "^b.*\\.md$", "Bs"));
    QVERIFY(!engine.apply_rules(a_txt).has_value());
    QCOMPARE(engine.apply_rules(b_md), std::optional(QStringLiteral("Bs")));

    engine.toggle_rule(1);
    QVERIFY(!engine.apply_rules(b_md).has_value());
    engine.toggle_rule(1);
    QCOMPARE(engine.apply_rules(b_md), std::optional(QStringLiteral("Bs")));

    // Not a valid regular expression. Priority 9 puts it ahead of "b files" at 5, so it is tried
    // first for each file.
    engine.add_rule(make_rule(2, "broken", 9, "([a-", "Never"));
    {
        test::LogCapture capture;
        // The broken rule is logged and passed over; the walk goes on to the next rule instead of
        // ending without an answer.
        QCOMPARE(engine.apply_rules(b_md), std::optional(QStringLiteral("Bs")));
        QCOMPARE(engine.apply_rules(a_txt), std::nullopt);
        const QStringList errors = capture.messages_at(QStringLiteral("ERROR"));
        // Two files were asked about, giving one error each: the failure is reported for every
        // file tried, not once when the pattern is prepared.
        QCOMPARE(errors.size(), 2);
        for (const QString& error : errors) {
            QVERIFY2(error.startsWith(QStringLiteral("Rule matching failed: invalid regular expression '([a-'")),
                     qPrintable(error));
        }
    }

    engine.remove_rule(2);
    engine.remove_rule(1);
    QVERIFY(!engine.apply_rules(b_md).has_value());

    // A file edited by hand and read again.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Leaves out conditions, priority and enabled, so this rule also relies on those keys being
    // optional.
    file.write(R"([{"id": 7, "name": "reports", "pattern": "reports/*.md", "target_folder": "R"}])");
    // Closing writes out buffered data, so load_rules finds the complete text.
    file.close();
    engine.load_rules();
    QCOMPARE(engine.apply_rules(QStringLiteral("/d/reports/b.md")), std::optional(QStringLiteral("R")));
    QVERIFY(!engine.apply_rules(b_md).has_value());
}

// A rules file from before the later keys loads to rules that move, take "all" conditions and
// number on a conflict, and a save writes it back byte for byte.
void TestRulesEngine::default_file_keeps_its_bytes() {
    test::TestSandbox sandbox;
    const QString path = sandbox.write_file(QStringLiteral("work/") + RULES_FILE, platform_lines(DEFAULTS_TEXT));
    RulesEngine engine;
    QCOMPARE(engine.rules(), RulesEngine::default_rules());
    for (const Rule& rule : engine.rules()) {
        QCOMPARE(rule.action, RuleAction::move);
        QCOMPARE(rule.on_conflict, ConflictPolicy::number);
        QCOMPARE(rule.match, ConditionMatch::all);
        QVERIFY(rule.rename_to.isEmpty());
    }
    engine.save_rules();
    // The four later settings all have their default values here and must not appear in the file,
    // or the bytes would differ.
    QCOMPARE(read_all(path), platform_lines(DEFAULTS_TEXT));
    engine.toggle_rule(3);
    // Two toggles cancel each other out but save twice, so this also covers saves that follow a
    // real change.
    engine.toggle_rule(3);
    QCOMPARE(read_all(path), platform_lines(DEFAULTS_TEXT));
}

void TestRulesEngine::later_keys_survive_a_save() {
    test::TestSandbox sandbox;
    // The later keys come after "enabled" in a fixed order, and a key is written only when its
    // value is not the default: the second rule has "action" alone. The placeholders in rename_to
    // are kept as plain text.
    const QByteArray text = R"([
  {
    "id": 1,
    "name": "Receipts",
    "pattern": "*receipt*",
    "target_folder": "Finance",
    "conditions": {
      "mime_type": "application/pdf",
      "not": {
        "extensions": [
          ".tmp"
        ]
      }
    },
    "priority": 3,
    "enabled": true,
    "action": "copy",
    "rename_to": "{date:yyyy-MM} {name}{ext}",
    "on_conflict": "replace_if_identical",
    "match": "any"
  },
  {
    "id": 2,
    "name": "Junk",
    "pattern": "*.tmp",
    "target_folder": "",
    "conditions": {},
    "priority": 1,
    "enabled": true,
    "action": "trash"
  }
])";
    const QString path = sandbox.write_file(QStringLiteral("work/") + RULES_FILE, platform_lines(text));
    RulesEngine engine;
    QCOMPARE(engine.rules().size(), 2);
    const Rule first = engine.rules().constFirst();
    QCOMPARE(first.action, RuleAction::copy);
    QCOMPARE(first.rename_to, QStringLiteral("{date:yyyy-MM} {name}{ext}"));
    QCOMPARE(first.on_conflict, ConflictPolicy::replace_if_identical);
    QCOMPARE(first.match, ConditionMatch::any);
    QCOMPARE(engine.rules().constLast().action, RuleAction::trash);
    engine.save_rules();
    QCOMPARE(read_all(path), platform_lines(text));
}

void TestRulesEngine::content_needed_by_matching_rules_data() {
    QTest::addColumn<QByteArray>("rules"); // the rules file
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("analysis");
    QTest::addColumn<bool>("text");
    // A marker and not rules text: the test sees it and writes no file, so the engine creates its
    // defaults.
    const QByteArray defaults = "<defaults>";
    QTest::newRow("defaults, a photo: the GPS rule") << defaults << "/w/beach.jpg" << true << false;
    QTest::newRow("defaults, a PNG: nothing") << defaults << "/w/shot.png" << false << false;
    // This name fits both Invoices and Old Documents, but extension and age can be answered
    // without opening the file.
    QTest::newRow("defaults, a PDF: no content condition") << defaults << "/w/Invoice.pdf" << false << false;
    const QByteArray text_rule = R"([
        {"id": 1, "name": "gps", "pattern": "*.jpg", "target_folder": "G", "conditions": {"has_gps": true}},
        {"id": 2, "name": "words", "pattern": "scan*", "target_folder": "S", "conditions": {"contains_text": "tax"}},
        {"id": 3, "name": "off", "pattern": "*", "target_folder": "O", "conditions": {"contains_text": "x"},
         "enabled": false},
        {"id": 4, "name": "broken", "pattern": "(", "target_folder": "B", "conditions": {"has_gps": true}},
        {"id": 5, "name": "sizes", "pattern": "*", "target_folder": "Z", "conditions": {"min_size_mb": 1}},
        {"id": 6, "name": "not words", "pattern": "*.pdf", "target_folder": "N",
         "conditions": {"not": {"contains_text": "draft"}}}])";
    // Fits both "gps" and "words", so both kinds of content are needed. photo.jpg in the next row
    // fits only "gps", and the text is not asked for.
    QTest::newRow("text condition, name fits") << text_rule << "/w/scan_01.jpg" << true << true;
    QTest::newRow("text condition, name does not fit") << text_rule << "/w/photo.jpg" << true << false;
    // Three rules could have asked for content here but must not: "off" is disabled, "broken" has
    // a pattern that does not compile, and "sizes" needs only the file's size.
    QTest::newRow("disabled, broken and plain rules read nothing") << text_rule << "/w/notes.txt" << false << false;
    // The need is found inside "not" as well. The text brings the analysis with it, although no
    // GPS rule fits this name.
    QTest::newRow("a negated text condition reads the text") << text_rule << "/w/plan.pdf" << true << true;
}

void TestRulesEngine::content_needed_by_matching_rules() {
    QFETCH(QByteArray, rules);
    QFETCH(QString, file);
    QFETCH(bool, analysis);
    QFETCH(bool, text);
    test::TestSandbox sandbox;
    if (rules != "<defaults>") {
        sandbox.write_file(QStringLiteral("work/") + RULES_FILE, rules);
    }
    const RulesEngine engine;
    const ContentNeed need = engine.content_needed(file);
    QCOMPARE(need.analysis, analysis);
    QCOMPARE(need.text, text);
    if (!need.analysis) {
        // Nothing it reads: the answer is the same with or without a record that would match.
        AnalysisRecord record;
        record.metadata["has_gps"] = true;
        // This text contains both "tax" and "x" and the record claims GPS data, so any content
        // condition wrongly left out of the answer above would change the result.
        record.content_text = QStringLiteral("tax x");
        QCOMPARE(engine.apply_rules(file, &record), engine.apply_rules(file));
    }
}

// A rule naming its folders applies to files in them (and below) only, through a folder's link
// too; the key is written back as read, and a rule without it stays without it.
void TestRulesEngine::rules_for_some_folders() {
    test::TestSandbox sandbox;
    const QString inbox = sandbox.make_dir(QStringLiteral("inbox"));
    const QString scans = sandbox.make_dir(QStringLiteral("scans"));
    const QString other = sandbox.make_dir(QStringLiteral("inbox 2"));
    const QString link = sandbox.path(QStringLiteral("scans-link"));
    MAKE_SYMLINK_OR_SKIP(scans, link);
    // The raw string is interrupted to insert the real sandbox paths. They go in without escaping,
    // so the byte comparison at the end relies on them being plain ASCII without quotes or
    // backslashes.
    const QByteArray text = R"([
  {
    "id": 1,
    "name": "Old scans",
    "pattern": "*.pdf",
    "target_folder": "Archive",
    "conditions": {
      "not": {
        "newer_than_days": 30
      }
    },
    "priority": 5,
    "enabled": true,
    "folders": [
      ")" + inbox.toUtf8() + R"(",
      ")" + link.toUtf8() + R"("
    ]
  },
  {
    "id": 2,
    "name": "Everywhere",
    "pattern": "*.txt",
    "target_folder": "Text",
    "conditions": {},
    "priority": 1,
    "enabled": true
  }
])";
    const QString path = sandbox.write_file(QStringLiteral("work/") + RULES_FILE, platform_lines(text));
    // Real files, forty days old: the age condition reads their modification time.
    for (const QString& file :
         {QStringLiteral("inbox/a.pdf"), QStringLiteral("inbox/sub/a.pdf"), QStringLiteral("scans/b.pdf"),
          QStringLiteral("inbox 2/a.pdf"), QStringLiteral("inbox 2/a.txt"), QStringLiteral("inbox/a.txt")}) {
        QFile made(sandbox.write_file(file, "x"));
        QVERIFY(made.open(QIODevice::ReadWrite));
        // Forty days is past the 30 of "newer_than_days", so the negated condition holds for each
        // of these files, and only folder and pattern are left to decide.
        QVERIFY(made.setFileTime(QDateTime::currentDateTime().addDays(-40), QFileDevice::FileModificationTime));
    }
    RulesEngine engine;
    // The folders stay as they were written: the link is not replaced by the folder it points to,
    // which the save at the end depends on.
    QCOMPARE(engine.rules().constFirst().folders, (QStringList{inbox, link}));
    QVERIFY(engine.rules().constLast().folders.isEmpty());

    QCOMPARE(engine.apply_rules(inbox + QStringLiteral("/a.pdf")), std::optional<QString>(QStringLiteral("Archive")));
    QCOMPARE(engine.apply_rules(inbox + QStringLiteral("/sub/a.pdf")),
             std::optional<QString>(QStringLiteral("Archive")));
    // The rule names only the link, while this path goes through the real folder, so the two have
    // to be recognised as the same place.
    QCOMPARE(engine.apply_rules(scans + QStringLiteral("/b.pdf")), std::optional<QString>(QStringLiteral("Archive")));
    // A name that only begins like the folder's is another folder.
    QCOMPARE(engine.apply_rules(other + QStringLiteral("/a.pdf")), std::nullopt);
    // The second rule names no folders and therefore applies everywhere.
    QCOMPARE(engine.apply_rules(other + QStringLiteral("/a.txt")), std::optional<QString>(QStringLiteral("Text")));

    // Time can change the decision only where the rule with an age condition applies.
    QVERIFY(engine.time_may_change_decision(inbox + QStringLiteral("/a.pdf")));
    // The pattern fits, but the file lies outside the rule's folders. In the next check the folder
    // fits but the pattern does not, so the age condition counts in neither case.
    QVERIFY(!engine.time_may_change_decision(other + QStringLiteral("/a.pdf")));
    QVERIFY(!engine.time_may_change_decision(inbox + QStringLiteral("/a.txt")));

    engine.save_rules();
    QCOMPARE(read_all(path), platform_lines(text));

    // Starts from a valid rule so that "folders" is the one thing wrong: a single string is
    // refused with an exception and not taken as a list of one.
    json bad = engine.rules().constFirst().to_dict();
    bad["folders"] = "/just/one";
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, Rule::from_dict(bad));
}

// Runs the tests with a QCoreApplication, so no display is needed. The .moc include after it is
// required because a class with Q_OBJECT is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestRulesEngine)
#include "tst_rules_engine.moc"
