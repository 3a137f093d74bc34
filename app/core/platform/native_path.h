// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// The one place where a path held as QString becomes the form the file system and the system
// calls take, and back. On POSIX that is the name's bytes (UTF-8); on Windows it is UTF-16 with
// backslashes, and absolute paths too long for the classic limit carry the \\?\ prefix.

#include <QString>

#include <filesystem>

namespace ordivane::platform {

std::filesystem::path native_path(const QString& path);

QString from_native_path(const std::filesystem::path& path);

// True when the entry's name survives the trip through QString unchanged. A POSIX name that is
// not valid UTF-8 does not: it decodes with replacement characters, and encoding that text again
// names a different file.
bool round_trips(const std::filesystem::path& path);

// True when the folder of `path` holds an entry whose name does not round-trip and decodes to
// the same text as the last component of `path`. Such a text cannot say which of the two files
// is meant, so nothing may act on it.
bool has_undecodable_twin(const QString& path);

// Length of a name as the file system limits it: bytes on POSIX, UTF-16 units on Windows.
qsizetype native_name_length(const QString& name);

// The longest name the file systems we meet accept (NAME_MAX on Linux and macOS, the component
// limit on Windows).
constexpr qsizetype MAX_NAME_LENGTH = 255;

} // namespace ordivane::platform
