// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// The fingerprint used to recognise repeats. The registry of fingerprints lives in the store.

#include <QByteArray>
#include <QString>

namespace ordivane {

class DuplicateDetector {
public:
    // SHA-256 of the file's bytes as 64 lowercase hexadecimal characters, read in blocks of
    // 8192 bytes. When opening or reading fails, logs "Error hashing {file_path}: {error}"
    // at ERROR and throws std::runtime_error carrying {error}.
    QString compute_hash(const QString& file_path) const;

    // The number of leading bytes head_hash reads: files of one size whose first bytes differ
    // cannot be the same, so most of them are told apart without being read to the end.
    static constexpr qint64 HEAD_BYTES = 4096;

    // SHA-256 (raw) of the file's first HEAD_BYTES bytes, or of all of them when it is shorter.
    // Equal files have equal heads; unequal heads prove the files differ. Throws
    // std::runtime_error when the file cannot be opened or read (nothing is logged).
    QByteArray head_hash(const QString& file_path) const;
};

} // namespace ordivane
