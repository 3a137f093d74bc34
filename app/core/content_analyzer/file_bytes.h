// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// The bytes of a file, for libraries that open files by a narrow name only (Exiv2, poppler): on
// Windows they would read that name in the ANSI code page, which cannot spell every file name.
// Mapped into memory where the system allows it, so a large file is not read just to look at its
// header; read otherwise.

#include <QByteArray>
#include <QFile>
#include <QString>

namespace ordivane::content {

class FileBytes {
public:
    // Throws std::runtime_error with the system's reason when the file cannot be opened.
    explicit FileBytes(const QString& path);
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;

    const unsigned char* data() const {
        return mapped_ != nullptr ? mapped_ : reinterpret_cast<const unsigned char*>(read_.constData());
    }
    qint64 size() const { return size_; }

private:
    QFile file_;
    const unsigned char* mapped_ = nullptr;
    QByteArray read_;
    qint64 size_ = 0;
};

} // namespace ordivane::content
