// SPDX-License-Identifier: LicenseRef-Proprietary
// The manual pages and the shell completions against the programs themselves: every command
// and option the programs' own help names is in the manual and offered by the completion.
#include "tests/support/test_sandbox.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QtTest>

using namespace ordivane;

namespace {

// Starts the real programs and compares their help output with the manual pages and the bash
// completion. External tools are launched through run(), which returns exit status and both output
// streams as a Run. From there rendered() turns a page into plain text, options_in() pulls option
// names out of help or page text, and completions() asks bash what it would offer. The tests
// compare those results, so a new option in the help makes them fail until page and completion
// follow. The data functions feed one row at a time to the test slot of the same name.
struct Run {
    int status = -1;
    QString out;
    QString err;
};

Run run(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment = {}) {
    QProcess process;
    // An unset environment makes the child inherit this process's variables, whereas passing on an
    // empty one would start it with none, not even PATH.
    if (!environment.isEmpty()) {
        process.setProcessEnvironment(environment);
    }
    process.start(program, arguments);
    // A program still running after 120 seconds is killed, and the second wait collects it. The
    // kill counts as a crash exit, so the status becomes -1 and a hang cannot look like success.
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

// The page as a reader sees it, plain text, with the typographic hyphens as the ones typed.
QString rendered(const QString& page) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("MANWIDTH"), QStringLiteral("120"));
    environment.insert(QStringLiteral("MAN_KEEP_FORMATTING"), QString());
    // With -l, man reads the file at the given path instead of searching the installed pages, and
    // -P cat keeps an interactive pager from waiting for a key. The status is not looked at here:
    // if man prints nothing, the text is empty and the callers' searches in it fail.
    const Run shown = run(QStringLiteral("man"),
                          {QStringLiteral("-l"), QStringLiteral("-P"), QStringLiteral("cat"),
                           QStringLiteral(ORDIVANE_MAN_DIR "/") + page},
                          environment);
    QString text = shown.out;
    // Bold N arrives as N, backspace, N, and underlined x as underscore, backspace, x. Dropping
    // any character followed by a backspace leaves a single N or x, so words can be searched for
    // whole.
    text.remove(QRegularExpression(QStringLiteral(".\\x08"))); // overstrike bold and underline
    // options_in() matches just the ASCII hyphen, so an option typeset with U+2010 or U+2212 would
    // otherwise seem to be absent from the page.
    text.replace(QChar(0x2010), QLatin1Char('-')).replace(QChar(0x2212), QLatin1Char('-'));
    return text;
}

// Every "--option" and "-x" a help text names.
QSet<QString> options_in(const QString& help) {
    QSet<QString> options;
    // The lookbehind skips hyphens inside words, and the lookahead rejects a partial match, so
    // "-name" does not count as "-n". From "-h, --help" come both spellings, and "--output=DIR"
    // gives "--output" because "=" may follow a name.
    const QRegularExpression pattern(QStringLiteral("(?<![\\w-])(--[a-z][a-z-]*|-[a-zA-Z])(?![\\w-])"));
    for (auto it = pattern.globalMatch(help); it.hasNext();) {
        options.insert(it.next().captured(1));
    }
    return options;
}

// The top-level command words. bash_completion_data() sorts a copy of them as the expected answer,
// and manual_names_every_option() looks for them in the general help and the page.
const QStringList COMMANDS{QStringLiteral("organize"), QStringLiteral("watch"), QStringLiteral("history"),
                           QStringLiteral("undo"),     QStringLiteral("stats"), QStringLiteral("rules")};

// What the bash completion offers for the words typed so far (the last one being completed).
QStringList completions(const QStringList& words, const QString& folder) {
    QStringList quoted;
    for (const QString& word : words) {
        // Single quotes keep an empty word as an array element of its own, which stands for a
        // cursor after a space. A word passed in must not contain an apostrophe itself.
        quoted << QLatin1Char('\'') + word + QLatin1Char('\'');
    }
    // Sets by hand the variables bash fills before it calls a completion function, then prints the
    // reply one entry per line. For the words ordivane-cli, --workdir, w, h the index COMP_CWORD
    // is 3, pointing at h. The cd makes file and folder names come from the given folder, and
    // affects just the child shell.
    const QString script = QStringLiteral("source '%1/packaging/completions/ordivane-cli.bash'; cd '%2'; "
                                          "COMP_WORDS=(%3); COMP_CWORD=%4; _ordivane_cli; "
                                          "printf '%s\\n' \"${COMPREPLY[@]}\"")
                               .arg(QStringLiteral(ORDIVANE_SOURCE_DIR), folder, quoted.join(QLatin1Char(' ')))
                               .arg(words.size() - 1);
    const Run answer = run(QStringLiteral("bash"), {QStringLiteral("-c"), script});
    // With no candidates printf still prints one newline; skipping empty parts turns that into an
    // empty list.
    QStringList offered = answer.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    offered.sort();
    return offered;
}

// A QSet has no stable order, so its entries are sorted the same way completions() sorts its
// answer before the two lists are compared.
QStringList sorted(QSet<QString> set) {
    QStringList list(set.begin(), set.end());
    list.sort();
    return list;
}

} // namespace

class TestCliManual final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pages_render_without_warnings_data();
    void pages_render_without_warnings();
    void manual_names_every_option_data();
    void manual_names_every_option();
    void bash_completion_data();
    void bash_completion();
};

void TestCliManual::pages_render_without_warnings_data() {
    QTest::addColumn<QString>("page");
    QTest::newRow("ordivane(1)") << QStringLiteral("ordivane.1");
    QTest::newRow("ordivane-cli(1)") << QStringLiteral("ordivane-cli.1");
}

void TestCliManual::pages_render_without_warnings() {
    QFETCH(QString, page);
    // groff checks the uncompressed source: -ww turns on all warnings and -z suppresses the
    // formatted output. A warning need not change the exit status, so the error stream has to be
    // empty as well.
    const Run checked =
        run(QStringLiteral("groff"), {QStringLiteral("-man"), QStringLiteral("-Tutf8"), QStringLiteral("-ww"),
                                      QStringLiteral("-z"), QStringLiteral(ORDIVANE_MAN_DIR "/") + page});
    QVERIFY2(checked.status == 0 && checked.err.isEmpty(), qPrintable(checked.err));
    // The reader's view comes from the compressed copy, so both the plain page and its .gz must be
    // in the manual folder.
    const QString text = rendered(page + QStringLiteral(".gz"));
    for (const char* section : {"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "FILES", "ENVIRONMENT", "EXIT STATUS",
                                "EXAMPLES", "SEE ALSO"}) {
        // The newlines on both sides demand a heading on a line of its own; the same word within a
        // sentence does not count.
        QVERIFY2(text.contains(QLatin1String("\n") + QLatin1String(section) + QLatin1String("\n")), section);
    }
    QVERIFY2(text.contains(QStringLiteral("Ordivane 1.0.2")), qPrintable(text.left(400)));
    for (const char* file : {"organization_rules.json", "config.json", "file_organizer.db", "XDG_CONFIG_HOME"}) {
        QVERIFY2(text.contains(QLatin1String(file)), file);
    }
}

void TestCliManual::manual_names_every_option_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("help_arguments");
    QTest::addColumn<QString>("page");
    const QString cli = QStringLiteral(ORDIVANE_CLI_PATH);
    QTest::newRow("ordivane") << QStringLiteral(ORDIVANE_WINDOW_PATH) << QStringList{"--help"} << "ordivane.1.gz";
    QTest::newRow("ordivane-cli") << cli << QStringList{"--help"} << "ordivane-cli.1.gz";
    // The rules command appears through its two subcommands, whose help is requested separately.
    // All these rows are checked against the one ordivane-cli page.
    for (const QStringList& command :
         {QStringList{"organize"}, QStringList{"watch"}, QStringList{"history"}, QStringList{"undo"},
          QStringList{"stats"}, QStringList{"rules", "list"}, QStringList{"rules", "test"}}) {
        QTest::addRow("ordivane-cli %s", qPrintable(command.join(QLatin1Char(' '))))
            << cli << command + QStringList{"--help"} << "ordivane-cli.1.gz";
    }
}

// What the program's own help names, the manual names too: a new option cannot be left out.
void TestCliManual::manual_names_every_option() {
    QFETCH(QString, program);
    QFETCH(QStringList, help_arguments);
    QFETCH(QString, page);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the window program print its help on a machine without a
    // display.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const Run help = run(program, help_arguments, environment);
    QCOMPARE(help.status, 0);
    const QSet<QString> options = options_in(help.out);
    // Without this lower bound, a help text from which no options could be read would leave the
    // loop below with nothing to check, and the test would pass.
    QVERIFY2(options.size() >= 2, qPrintable(help.out));
    const QString text = rendered(page);
    const QSet<QString> in_manual = options_in(text);
    for (const QString& option : options) {
        QVERIFY2(in_manual.contains(option), qPrintable(option + QStringLiteral(" is not in ") + page));
    }
    // Picks the general help row alone: "organize --help" has two arguments, and the window
    // program, which also has one, is excluded by its name.
    if (program.endsWith(QLatin1String("ordivane-cli")) && help_arguments.size() == 1) {
        for (const QString& command : COMMANDS) {
            QVERIFY2(help.out.contains(command), qPrintable(command));
            // Man indents body text by seven spaces, so the command has to begin a line of the
            // page rather than be mentioned in passing.
            QVERIFY2(text.contains(QStringLiteral("\n       ") + command), qPrintable(command));
        }
    }
}

void TestCliManual::bash_completion_data() {
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QStringList>("help_arguments"); // empty: `expected` is the answer
    QTest::addColumn<QStringList>("expected");
    QStringList commands = COMMANDS;
    commands.sort();
    QTest::newRow("commands") << QStringList{"ordivane-cli", ""} << QStringList{} << commands;
    // The value after --workdir must not be taken for the command. The word being completed is
    // still the command, and "h" leaves just history.
    QTest::newRow("commands after --workdir")
        << QStringList{"ordivane-cli", "--workdir", "w", "h"} << QStringList{} << QStringList{"history"};
    QTest::newRow("global options") << QStringList{"ordivane-cli", "-"} << QStringList{}
                                    << QStringList{"--help", "--version", "--workdir", "-V", "-h"};
    QTest::newRow("rules subcommands") << QStringList{"ordivane-cli", "rules", ""} << QStringList{}
                                       << QStringList{"list", "test"};
    // The sandbox also holds invoice.pdf, which begins with "in" too, so this row fails if files
    // are offered where a folder is wanted.
    QTest::newRow("folders for organize")
        << QStringList{"ordivane-cli", "organize", "in"} << QStringList{} << QStringList{"inbox", "incoming"};
    QTest::newRow("folders for --output") << QStringList{"ordivane-cli", "watch", "inbox", "--output", ""}
                                          << QStringList{} << QStringList{"inbox", "incoming"};
    QTest::newRow("files for rules test") << QStringList{"ordivane-cli", "rules", "test", "in"} << QStringList{}
                                          << QStringList{"inbox", "incoming", "invoice.pdf"};
    for (const QStringList& command :
         {QStringList{"organize"}, QStringList{"watch"}, QStringList{"history"}, QStringList{"undo"},
          QStringList{"stats"}, QStringList{"rules", "list"}, QStringList{"rules", "test"}}) {
        // A lone hyphen asks for options. The expected column stays empty because
        // bash_completion() derives the answer from the command's own help.
        QTest::addRow("options of %s", qPrintable(command.join(QLatin1Char(' '))))
            << QStringList{"ordivane-cli"} + command + QStringList{"-"} << command + QStringList{"--help"}
            << QStringList{};
    }
}

// The options offered are exactly those the command's help names.
void TestCliManual::bash_completion() {
    QFETCH(QStringList, words);
    QFETCH(QStringList, help_arguments);
    QFETCH(QStringList, expected);
    test::TestSandbox sandbox;
    // Two folders and one file share the prefix "in", which lets the rows tell folder completion
    // from file completion.
    sandbox.make_dir(QStringLiteral("here/inbox"));
    sandbox.make_dir(QStringLiteral("here/incoming"));
    sandbox.write_file(QStringLiteral("here/invoice.pdf"), "%PDF");
    if (!help_arguments.isEmpty()) {
        const Run help = run(QStringLiteral(ORDIVANE_CLI_PATH), help_arguments);
        QCOMPARE(help.status, 0);
        QSet<QString> options = options_in(help.out);
        // --version and -V answer on every command, as the general help says.
        options << QStringLiteral("--version") << QStringLiteral("-V");
        expected = sorted(options);
    }
    // Equality works in both directions: an option missing from the completion fails, and so does
    // one the help does not name.
    QCOMPARE(completions(words, sandbox.path(QStringLiteral("here"))), expected);
}

QTEST_GUILESS_MAIN(TestCliManual)
#include "tst_cli_manual.moc"
