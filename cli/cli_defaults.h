// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// The window's saved choices that the command line starts from, read from the settings file
// in the working directory by the window's own reader. Command-line options override them.

#include "app/core/settings/settings.h"

#include <QString>

#include <optional>

namespace ordivane::cli {

// The settings from the file at `path`; a missing file gives the defaults. A file that cannot be
// read, is no JSON object or holds a value of the wrong type is refused whole: every setting
// keeps its default, and `problem` says what was wrong.
Settings read_cli_defaults(const QString& path, std::optional<QString>* problem = nullptr);

} // namespace ordivane::cli
