// SPDX-License-Identifier: LicenseRef-Proprietary
// A separate process that organizes one file and dies on the spot at a named step of the move,
// so tests can look at what a real kill leaves behind.
//
//   organize_helper <database> <watch folder> <organized folder> <file>
//   organize_helper --stay     runs until its standard input ends (a live process of this user)
//
// ORDIVANE_TEST_EXIT_AT names the step ("intent_recorded", "backed_up", "leased", "copied",
// "placed", "claimed", "checked", "moved"); the process then ends with std::_Exit(3) there, without
// unwinding or closing anything. Without it the file is organized and the process ends normally.
// ORDIVANE_TEST_BACKUP_FOLDER, when set, turns backups on into that folder; ORDIVANE_TEST_RULES,
// when set, names a rules file to organize by (a rule that trashes or copies, say).

#include "app/core/database/database.h"
#include "app/core/organizer/organizer.h"
#include "app/core/rules_engine/rules_engine.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 2 && args[1] == QLatin1String("--stay")) {
        while (std::getchar() != EOF) {
        }
        return 0;
    }
    if (args.size() != 5) {
        std::fprintf(stderr, "usage: organize_helper <database> <watch> <organized> <file>\n");
        return 2;
    }
    ordivane::Database database(args[1]);
    const QString backups = qEnvironmentVariable("ORDIVANE_TEST_BACKUP_FOLDER");
    const QString rules_file = qEnvironmentVariable("ORDIVANE_TEST_RULES");
    std::unique_ptr<ordivane::RulesEngine> rules;
    if (!rules_file.isEmpty()) {
        rules = std::make_unique<ordivane::RulesEngine>(rules_file);
    }
    ordivane::VovaDiverizuz organizer(
        ordivane::AppConfig({.watch_folder = args[2],
                             .organized_folder = args[3],
                             .duplicate_folder = QDir(args[2]).filePath(QStringLiteral("Duplicates")),
                             .backup_before_move = !backups.isEmpty(),
                             .backup_folder = backups}),
        &database, nullptr, rules.get());
    const std::string exit_at = qEnvironmentVariable("ORDIVANE_TEST_EXIT_AT").toStdString();
    organizer.set_step_observer([exit_at](std::string_view step) {
        if (step == exit_at) {
            std::_Exit(3);
        }
    });
    const ordivane::FileOutcome result = organizer.organize_file(args[4]);
    std::printf("%s\n", result.message.toStdString().c_str());
    return result.success ? 0 : 1;
}
