// SPDX-License-Identifier: LicenseRef-Proprietary
// Names with characters beyond ASCII, blanks and great length go through every seam unchanged:
// the path form, the no-replace rename, the exclusive copy, the metadata, the sequential read.
// Each row runs with this build's form of a seam and with the generic form, which is compiled
// into every build.
#include "app/core/platform/file_metadata.h"
#include "app/core/platform/file_reading.h"
#include "app/core/platform/native_path.h"
#include "app/core/platform/no_replace_move.h"
#include "app/core/platform/portable_copy.h"
#include "tests/support/read_all.h"
#include "tests/support/symlink.h"
#include "tests/support/test_sandbox.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <filesystem>
#include <functional>

using namespace ordivane;
using namespace ordivane::platform;

namespace {

using Rename = std::function<std::error_code(const QString&, const QString&)>;
using Read = std::function<std::error_code(const QString&, std::size_t, const BlockConsumer&)>;

using ordivane::test::read_all;

// The consumer may be called several times, so the pieces are appended in the order they arrive
// and the result equals the file only if none is lost or repeated. An error comes back as "<error
// ...>" text, which makes the caller's comparison fail and print the reason.
QByteArray read_through(const Read& read, const QString& path) {
    QByteArray content;
    const std::error_code error = read(path, 7, [&](const unsigned char* data, std::size_t size) {
        content.append(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    });
    return error ? QByteArray("<error ") + error.message().c_str() + '>' : content;
}

} // namespace

class TestPlatformPaths final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs the slot ending in _data first and then calls its partner once for each row
    // added there.
    void names_pass_through_the_seams_data();
    void names_pass_through_the_seams();
    void rename_refuses_a_taken_name_data();
    void rename_refuses_a_taken_name();
};

void TestPlatformPaths::names_pass_through_the_seams_data() {
    QTest::addColumn<QString>("folder"); // relative to the sandbox
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("generic");
    // Each four-byte UTF-8 sequence becomes two UTF-16 units in the QString. The blank and the dot
    // after the escapes matter: a hex digit there would be read as part of the escape.
    const QString emoji = QString::fromUtf8("\xf0\x9f\x98\x80 smile \xf0\x9f\x8e\x89.png");
    // Over 260 characters in all: the classic Windows limit.
    const QString deep =
        QString(QStringLiteral("tiefer Ordner \u00e4\u00f6\u00fc/")).repeated(14) + QStringLiteral("end");
    // The label stays a plain char pointer because addRow formats it with %s. The 255-byte row is
    // 251 letters and the 4 characters of ".txt".
    const struct {
        const char* label;
        QString folder;
        QString name;
    } cases[] = {
        {"plain", QStringLiteral("in"), QStringLiteral("report.pdf")},
#if defined(Q_OS_WIN)
        // Windows drops a trailing blank from every name it is given (Explorer cannot name one either).
        {"blanks", QStringLiteral("in put"), QStringLiteral(" leading,  double  blanks .txt")},
#else
        {"blanks", QStringLiteral("in put"), QStringLiteral(" leading,  double  and trailing .txt ")},
#endif
        {"accents", QStringLiteral("d\u00e9p\u00f4t"), QStringLiteral("R\u00e9sum\u00e9 \u2013 \u00e9t\u00e9.docx")},
        {"CJK", QStringLiteral("\u65e5\u672c"), QStringLiteral("\u65e5\u672c\u8a9e\u306e\u30d5\u30a1\u30a4\u30eb.txt")},
        {"emoji", QStringLiteral("in"), emoji},
        {"replacement character", QStringLiteral("in"), QStringLiteral("twin\ufffd.txt")},
        {"255-byte name", QStringLiteral("in"), QString(251, QLatin1Char('n')) + QStringLiteral(".txt")},
        {"path over 260 characters", deep, QStringLiteral("lange Datei \u00df ") + QString(60, QLatin1Char('x'))},
    };
    for (const auto& c : cases) {
        // Eight cases in two forms give sixteen rows.
        for (const bool generic : {false, true}) {
            QTest::addRow("%s, %s form", c.label, generic ? "generic" : "build's") << c.folder << c.name << generic;
        }
    }
}

void TestPlatformPaths::names_pass_through_the_seams() {
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QFETCH(bool, generic);
    // Both arms are wrapped in Rename so that the conditional has one type. The bool named generic
    // does not hide the namespace, since a name before "::" is looked up among namespaces and
    // types.
    const Rename rename = generic ? Rename(generic::rename_no_replace) : Rename(rename_no_replace);
    const Read read = generic ? Read(generic::read_sequentially) : Read(read_sequentially);
    test::TestSandbox sandbox;
    const QString from_folder = sandbox.make_dir(folder);
    const QString to_folder = sandbox.make_dir(QStringLiteral("out/") + folder);
    const QString source = from_folder + QLatin1Char('/') + name;
    const QString moved = to_folder + QLatin1Char('/') + name;
    const QString copied = sandbox.make_dir(QStringLiteral("copies")) + QLatin1Char('/') + name;
    // The content holds the name, so it differs from case to case. It is measured in UTF-8 bytes:
    // "content of report.pdf" is 11 + 10 = 21.
    const QByteArray content = "content of " + name.toUtf8();
    {
        // The inner block destroys the QFile, which flushes and closes it before its size and
        // content are read below.
        QFile file(source);
        QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(source));
        file.write(content);
    }
    // Guards the long row itself: 14 folders of 18 characters with their slash, "end", a slash and
    // a 74-character name make 252 + 3 + 1 + 74 = 330, before the sandbox's own path is added.
    QVERIFY(source.size() > 260 || !folder.contains(QLatin1String("tiefer")));

    // The path form: there and back unchanged, and the name the system lists is the same text.
    QCOMPARE(from_native_path(native_path(source)), source);
    QVERIFY(round_trips(native_path(source)));
    const std::filesystem::directory_iterator entries(native_path(from_folder));
    // Must come before the dereference below, because an end iterator may not be dereferenced.
    QVERIFY2(entries != std::filesystem::directory_iterator(), "the folder lists nothing");
    const auto listed = entries->path().filename();
    // QString compares code units, so a file system that stored the accents in decomposed form
    // would fail here.
    QCOMPARE(from_native_path(listed), name);
    // Matters most for the name with a real U+FFFD, the character decoders also put in place of
    // bytes they cannot read.
    QVERIFY(!has_undecodable_twin(source));

    // Taken before the move, as its file number is compared with that of the moved file.
    const FileStamp stamp = stamp_of(source);
    QVERIFY(stamp.exists);
    QCOMPARE(stamp.size, content.size());
    QCOMPARE(read_through(read, source), content);

    QCOMPARE(rename(source, moved), std::error_code{});
    QVERIFY(!stamp_of(source).exists);
    QCOMPARE(read_all(moved), content);
    // An equal number shows that the file itself was moved and not copied; it is compared only
    // where the stamp has an identity.
    if (stamp.has_identity) {
        QCOMPARE(stamp_of(moved).file_number, stamp.file_number);
    }

    FileMetadata metadata;
    QCOMPARE(read_metadata(moved, metadata), std::error_code{});
    QCOMPARE(copy_file_exclusive(moved, copied, metadata), std::error_code{});
    QCOMPARE(read_all(copied), content);
    QCOMPARE(stamp_of(copied).modified_ns, stamp_of(moved).modified_ns);
    // Hidden entries are listed too, so a leftover with a leading dot would also show.
    QCOMPARE(QDir(to_folder).entryList(QDir::Files | QDir::Hidden), QStringList{name});
}

void TestPlatformPaths::rename_refuses_a_taken_name_data() {
    QTest::addColumn<bool>("generic");
    QTest::addColumn<QString>("occupant"); // "file", "folder", "dangling link"
    for (const bool generic : {false, true}) {
        for (const char* occupant : {"file", "folder", "dangling link"}) {
            // Qt Test turns the char pointer into the QString that the column expects.
            QTest::addRow("%s form, %s", generic ? "generic" : "build's", occupant) << generic << occupant;
        }
    }
}

// Whatever holds the name stays as it was, and so does the source.
void TestPlatformPaths::rename_refuses_a_taken_name() {
    QFETCH(bool, generic);
    QFETCH(QString, occupant);
    const Rename rename = generic ? Rename(generic::rename_no_replace) : Rename(rename_no_replace);
    test::TestSandbox sandbox;
    const QString source = sandbox.write_file(QStringLiteral("a/\u00fcber.txt"), "mine");
    const QString target = sandbox.path(QStringLiteral("b/\u00fcber.txt"));
    // The folder must exist, or the rename could fail for lack of it and not because the name is
    // taken.
    sandbox.make_dir(QStringLiteral("b"));
    if (occupant == QLatin1String("file")) {
        sandbox.write_file(QStringLiteral("b/\u00fcber.txt"), "theirs");
    } else if (occupant == QLatin1String("folder")) {
        sandbox.make_dir(QStringLiteral("b/\u00fcber.txt"));
    } else {
        // Nothing is created at "nowhere", so a check that follows links would take the name for
        // free.
        MAKE_SYMLINK_OR_SKIP(sandbox.path(QStringLiteral("nowhere")), target);
    }

    // Two error codes are equal only if value and category agree, so the seam has to answer with
    // the generic category that make_error_code gives.
    QCOMPARE(rename(source, target), std::make_error_code(std::errc::file_exists));

    QCOMPARE(read_all(source), QByteArray("mine"));
    if (occupant == QLatin1String("file")) {
        QCOMPARE(read_all(target), QByteArray("theirs"));
    } else if (occupant == QLatin1String("folder")) {
        QVERIFY(QFileInfo(target).isDir());
    } else {
        // Asks for the link itself, since QFileInfo::exists follows it and says false for a
        // dangling one.
        QVERIFY(QFileInfo(target).isSymLink());
    }
}

QTEST_GUILESS_MAIN(TestPlatformPaths)
#include "tst_platform_paths.moc"
