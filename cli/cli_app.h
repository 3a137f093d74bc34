// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

#include <QStringList>

namespace ordivane::cli {

// Exit statuses.
inline constexpr int EXIT_OK = 0;
inline constexpr int EXIT_FAILED = 1;
inline constexpr int EXIT_USAGE = 2;

// Runs one command line (without the program name) and answers the exit status. Needs a
// QCoreApplication.
int run_cli(const QStringList& arguments);

} // namespace ordivane::cli
