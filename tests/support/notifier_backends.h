// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// The directory notifier backends a watch test runs over, one data row each. Builds without the
// inotify backend (the generic platform form, other systems) skip its rows.

#include "app/core/watcher/directory_notifier.h"

#include <QMetaType>
#include <QtTest>

#include <memory>
#include <stdexcept>

namespace ordivane::test {

enum class Backend { inotify, polling };

// A "backend" column with one row per backend.
inline void add_backend_rows() {
    QTest::addColumn<Backend>("backend");
    QTest::newRow("inotify") << Backend::inotify;
    QTest::newRow("polling") << Backend::polling;
}

inline bool backend_built(Backend backend) {
#ifdef ORDIVANE_HAVE_INOTIFY
    (void)backend;
    return true;
#else
    return backend != Backend::inotify;
#endif
}

inline std::unique_ptr<DirectoryNotifier> make_backend(Backend backend) {
#ifdef ORDIVANE_HAVE_INOTIFY
    if (backend == Backend::inotify) {
        return make_inotify_notifier();
    }
#else
    if (backend == Backend::inotify) {
        throw std::logic_error("the inotify backend is not built");
    }
#endif
    return make_polling_notifier();
}

} // namespace ordivane::test

Q_DECLARE_METATYPE(ordivane::test::Backend)

#define SKIP_UNBUILT_BACKEND(backend)                                                                                  \
    if (!ordivane::test::backend_built(backend))                                                                       \
    QSKIP("the inotify backend is not in this build (Linux only, and not with ORDIVANE_GENERIC_PLATFORM); the "        \
          "polling backend serves it")
