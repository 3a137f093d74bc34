// SPDX-License-Identifier: LicenseRef-Proprietary
// ordivane-cli: the engine without the window, over the same database, rules and settings.

#include "cli/cli_app.h"

#include <QCoreApplication>
#include <QStringList>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    return ordivane::cli::run_cli(arguments);
}
