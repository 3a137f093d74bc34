// SPDX-License-Identifier: LicenseRef-Proprietary
#include "tests/support/test_sandbox.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#if defined(Q_OS_WIN)
#include <windows.h>
#endif

namespace ordivane::test {

// Builds a throwaway folder tree, points the process's environment and working directory into it,
// and puts both back on destruction. The old values are saved before each is overwritten, and the
// path getters are all joined onto the temporary root. Environment and working directory belong to
// the whole process, so nested sandboxes have to end in reverse order of creation. The free
// functions below supply platform folder names, older file times, and probes that let a test skip
// what the system cannot do.
TestSandbox::TestSandbox() : previous_cwd_(QDir::currentPath()) {
    const QDir root(dir_.path());
    for (const char* sub : {"home", "data", "state", "work", "roaming"}) {
        root.mkpath(QString::fromLatin1(sub));
    }
    // Windows keeps per-user data under LOCALAPPDATA (and APPDATA for what roams).
    const std::pair<const char*, const char*> vars[] = {{"HOME", "home"},
                                                        {"XDG_DATA_HOME", "data"},
                                                        {"XDG_STATE_HOME", "state"},
                                                        {"LOCALAPPDATA", "data"},
                                                        {"APPDATA", "roaming"}};
    for (const auto& [name, sub] : vars) {
        const QByteArray key(name);
        // qgetenv returns the same empty bytes for an unset variable and an empty one, so nullopt
        // records "was not set" and the destructor can unset it again.
        previous_env_[key] = qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt;
        qputenv(name, root.filePath(QString::fromLatin1(sub)).toLocal8Bit());
    }
    QDir::setCurrent(work_dir());
}

TestSandbox::~TestSandbox() {
    // Leaves the folder first: dir_ removes it only after this body has run, and Windows does not
    // delete a directory that is some process's current one.
    QDir::setCurrent(previous_cwd_);
    for (const auto& [name, value] : previous_env_) {
        if (value) {
            qputenv(name.constData(), *value);
        } else {
            qunsetenv(name.constData());
        }
    }
}

QString TestSandbox::work_dir() const {
    return path(QStringLiteral("work"));
}
QString TestSandbox::data_home() const {
    return path(QStringLiteral("data"));
}
QString TestSandbox::state_home() const {
    return path(QStringLiteral("state"));
}
QString TestSandbox::app_data_dir() const {
    return app_folder_below(data_home());
}
QString TestSandbox::store_path() const {
    return QDir(app_data_dir()).filePath(QStringLiteral("file_organizer.db"));
}
QString TestSandbox::log_dir() const {
#if defined(Q_OS_WIN)
    return QDir(app_data_dir()).filePath(QStringLiteral("logs"));
#else
    return QDir(state_home()).filePath(QStringLiteral("Ordivane/logs"));
#endif
}
QString TestSandbox::path(const QString& relative) const {
    return QDir(dir_.path()).filePath(relative);
}

QString TestSandbox::make_dir(const QString& relative) const {
    const QString full = path(relative);
    QDir().mkpath(full);
    return full;
}

// Replaces an existing file's content. A failed open or a short write aborts the whole test
// program, so callers need not check the result.
QString TestSandbox::write_file(const QString& relative, const QByteArray& content) const {
    const QString full = path(relative);
    QDir().mkpath(QFileInfo(full).absolutePath());
    QFile file(full);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) {
        qFatal("cannot write test file %s", qPrintable(full));
    }
    return full;
}

void age_files(const QString& folder) {
    const QDateTime earlier = QDateTime::currentDateTime().addSecs(-60);
    for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        QFile file(info.filePath());
        // Setting the time needs a handle open for writing; ExistingOnly keeps a file that
        // vanished since the listing from being created anew. Files that cannot be opened keep
        // their time.
        if (file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly)) {
            file.setFileTime(earlier, QFileDevice::FileModificationTime);
        }
    }
}

QString app_folder_below(const QString& base) {
#if defined(Q_OS_WIN)
    return QDir::cleanPath(QDir(base).filePath(QStringLiteral("Quorvel/Ordivane")));
#else
    return QDir::cleanPath(QDir(base).filePath(QStringLiteral("Ordivane")));
#endif
}

const char* config_home_variable() {
#if defined(Q_OS_WIN)
    return "APPDATA";
#else
    return "XDG_CONFIG_HOME";
#endif
}

bool running_under_wine() {
#if defined(Q_OS_WIN)
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
#else
    return false;
#endif
}

bool desktop_trash_unavailable() {
#if defined(Q_OS_WIN)
    // Probed once per process, since each probe really sends a file to the trash. A probe file
    // that cannot be written also counts as no trash.
    static const bool unavailable = [] {
        QTemporaryDir dir;
        const QString probe = QDir(dir.path()).filePath(QStringLiteral("ordivane-trash-probe.txt"));
        QFile file(probe);
        if (!file.open(QIODevice::WriteOnly)) {
            return true;
        }
        // Windows can refuse to move a file that is still open.
        file.close();
        QString in_trash;
        if (!QFile::moveToTrash(probe, &in_trash)) {
            return true;
        }
        QFile::remove(in_trash);
        return false;
    }();
    return unavailable;
#else
    return false;
#endif
}

QString fixture_path(const QString& name) {
    return QDir(QStringLiteral(ORDIVANE_FIXTURES_DIR)).filePath(name);
}

} // namespace ordivane::test
