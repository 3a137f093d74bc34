// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// The window's saved choices that the command line starts from, read from the settings file
// in the working directory. Command-line options override them.

#include <QString>

#include <optional>

namespace ordivane::cli {

struct CliDefaults {
    bool enable_duplicates = true;
    bool ai_classification = false;
    int max_file_size_mb = 1000;
    // Keys the window writes for the switches that are not part of the run configuration yet.
    QString file_types;
    bool backup_before_move = false;
    QString backup_folder;
    bool recursive = false;
    bool rules_engine = true;
    bool content_analysis = true;
    double quiet_seconds = 0.5;
};

// The defaults from the settings file at `path`; a missing file gives the built-in defaults.
// An unreadable file or a value of the wrong type gives the built-in default for it and
// `problem` says what was wrong.
CliDefaults read_cli_defaults(const QString& path, std::optional<QString>* problem = nullptr);

} // namespace ordivane::cli
