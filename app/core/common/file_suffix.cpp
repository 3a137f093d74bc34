// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/core/common/file_suffix.h"

namespace ordivane {

// Splits names by plain text search, without asking the file system; the suffix functions first
// cut a path to its last component, so a dot in a folder name is ignored.
QString file_name_of(const QString& path) {
    qsizetype cut = path.lastIndexOf(QLatin1Char('/'));
#ifdef Q_OS_WIN
    cut = std::max(cut, path.lastIndexOf(QLatin1Char('\\')));
#endif
    return cut < 0 ? path : path.mid(cut + 1);
}

QString file_suffix(const QString& name) {
    const QString base = file_name_of(name);
    const qsizetype dot = base.lastIndexOf(QLatin1Char('.'));
    // "a.tar.gz" yields ".gz"; ".bashrc" and "name." yield nothing.
    if (dot <= 0 || dot == base.size() - 1) {
        return {};
    }
    return base.mid(dot);
}

QString lower_suffix(const QString& name) {
    return file_suffix(name).toLower();
}

} // namespace ordivane
