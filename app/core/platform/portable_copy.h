// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// The one copy every platform uses when a file has to cross volumes: written over QFile, so the
// code Windows and macOS run is the code tested here.

#include "app/core/platform/file_metadata.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <system_error>

namespace ordivane::platform {

// Called after each block; a non-empty answer stops the copy with that error.
using CopyCheck = std::function<std::error_code()>;

// Creates `target`, which must not exist (file_exists when it does: nothing is replaced), and
// fills it with the bytes of `source`, then `metadata` (read from the source before the copy),
// and flushes it to disk. On any failure the partial `target` is removed and the source is left
// as it was. When `content_digest` is given it receives the SHA-256 of the bytes copied, so the
// source can be compared later without reading the copy (which would move its access time on).
std::error_code copy_file_exclusive(const QString& source, const QString& target, const FileMetadata& metadata,
                                    const CopyCheck& check = {}, QByteArray* content_digest = nullptr);

} // namespace ordivane::platform
