// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/core/content_analyzer/file_bytes.h"

#include <stdexcept>

namespace ordivane::content {

// Opens the file and maps all of it; when it is empty or cannot be mapped, reads it into a buffer
// and takes the size from that.
FileBytes::FileBytes(const QString& path) : file_(path) {
    if (!file_.open(QIODevice::ReadOnly)) {
        throw std::runtime_error(file_.errorString().toStdString());
    }
    size_ = file_.size();
    if (size_ > 0) {
        mapped_ = file_.map(0, size_);
    }
    if (mapped_ == nullptr) {
        read_ = file_.readAll();
        size_ = read_.size();
    }
}

} // namespace ordivane::content
