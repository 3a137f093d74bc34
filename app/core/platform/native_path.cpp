// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/core/platform/native_path.h"

#include <QDir>
#include <QFile>

#include <system_error>

namespace ordivane::platform {

#ifdef Q_OS_WIN

namespace {
// The classic limit counts the terminating null, so 259 characters still fit and the prefix is
// needed from 260 on.
constexpr qsizetype CLASSIC_PATH_LIMIT = 260;
const QString LONG_PREFIX = QStringLiteral("\\\\?\\");
const QString LONG_UNC_PREFIX = QStringLiteral("\\\\?\\UNC\\");
} // namespace

std::filesystem::path native_path(const QString& path) {
    QString native = QDir::toNativeSeparators(path);
    if (native.size() >= CLASSIC_PATH_LIMIT && !native.startsWith(LONG_PREFIX) && QDir::isAbsolutePath(path)) {
        // The prefixed form is taken literally by the system, so it must be clean and absolute.
        native = QDir::toNativeSeparators(QDir::cleanPath(path));
        // A share already starts with two backslashes, which mid(2) drops before the UNC prefix
        // goes on: \\server\share\a becomes \\?\UNC\server\share\a, while C:\a becomes \\?\C:\a.
        native = native.startsWith(QStringLiteral("\\\\")) ? LONG_UNC_PREFIX + native.mid(2) : LONG_PREFIX + native;
    }
    return std::filesystem::path(native.toStdWString());
}

QString from_native_path(const std::filesystem::path& path) {
    QString text = QString::fromStdWString(path.native());
    // The UNC prefix must be tested first, since it begins with the plain long prefix too; the
    // other order would leave UNC\server\share as the text.
    if (text.startsWith(LONG_UNC_PREFIX)) {
        text = QStringLiteral("\\\\") + text.mid(LONG_UNC_PREFIX.size());
    } else if (text.startsWith(LONG_PREFIX)) {
        text = text.mid(LONG_PREFIX.size());
    }
    return QDir::fromNativeSeparators(text);
}

qsizetype native_name_length(const QString& name) {
    return name.size();
}

#else

std::filesystem::path native_path(const QString& path) {
    const QByteArray bytes = QFile::encodeName(path);
    return std::filesystem::path(std::string(bytes.constData(), static_cast<size_t>(bytes.size())));
}

QString from_native_path(const std::filesystem::path& path) {
    const std::string& bytes = path.native();
    return QFile::decodeName(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

qsizetype native_name_length(const QString& name) {
    return QFile::encodeName(name).size();
}

#endif

bool round_trips(const std::filesystem::path& path) {
    return native_path(from_native_path(path)) == path;
}

bool has_undecodable_twin(const QString& path) {
    const qsizetype cut = path.lastIndexOf(QLatin1Char('/'));
    const QString name = cut < 0 ? path : path.mid(cut + 1);
    // Decoding replaces what it cannot read with U+FFFD; a text without one has no such twin.
    if (!name.contains(QChar::ReplacementCharacter)) {
        return false;
    }
    // With "name" the folder is the current one, with "/name" it is the root, where left(0) would
    // give an empty path, and with "a/b/name" it is "a/b".
    const QString folder = cut < 0 ? QStringLiteral(".") : (cut == 0 ? QStringLiteral("/") : path.left(cut));
    std::error_code error;
    std::filesystem::directory_iterator it(native_path(folder), error);
    // The error_code forms keep a failing listing from throwing. The loop just ends, so a folder
    // that cannot be read answers false.
    for (const std::filesystem::directory_iterator end; !error && it != end; it.increment(error)) {
        const std::filesystem::path entry = it->path().filename();
        // Both tests are needed: a valid name that really contains U+FFFD decodes to the same
        // text, but it round-trips and is therefore the file `path` names.
        if (!round_trips(entry) && from_native_path(entry) == name) {
            return true;
        }
    }
    return false;
}

} // namespace ordivane::platform
