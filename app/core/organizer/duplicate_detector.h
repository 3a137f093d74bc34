// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// The fingerprint used to recognise repeats. The registry of fingerprints lives in the store.

#include <QString>

namespace ordivane {

class DuplicateDetector {
public:
    // SHA-256 of the file's bytes as 64 lowercase hexadecimal characters, read in blocks of
    // 8192 bytes. When opening or reading fails, logs "Error hashing {file_path}: {error}"
    // at ERROR and throws std::runtime_error carrying {error}.
    QString compute_hash(const QString& file_path) const;
};

} // namespace ordivane
