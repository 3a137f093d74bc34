// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

#include <QString>

namespace ordivane {

// "0 B", "512 B", "1.50 MB": whole bytes, two decimals for KB and larger, up to TB.
QString human_size(qint64 bytes);

// Bytes as megabytes (divided by 1048576).
inline double to_megabytes(qint64 bytes) {
    return static_cast<double>(bytes) / 1048576.0;
}

// Megabytes with two decimals and the unit: "12.34 MB".
QString megabytes_text(qint64 bytes);

} // namespace ordivane
