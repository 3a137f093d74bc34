// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// A window whose update checks go to a local server, plus readers of the seven saved controls
// and a stand-in for the desktop's folder opener. Shared by the settings and statistics tests.

#include "app/core/updater/updater.h"
#include "tests/support/release_server.h"
#include "tests/support/url_open_recorder.h"
#include "tests/support/window_fixture.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include <functional>
#include <memory>

namespace ordivane::test {

struct SettingsFixture {
    ReleaseServer releases;
    std::unique_ptr<WindowFixture> f;

    explicit SettingsFixture(const std::function<void(const TestSandbox&)>& prepare = {}) {
        ui::WindowEnvironment environment;
        const QUrl url = releases.url(QStringLiteral("/latest"));
        environment.make_update_checker = [url] {
            return std::make_unique<UpdateChecker>(url, QDir::current().filePath(QStringLiteral("update_cache.json")));
        };
        f = std::make_unique<WindowFixture>(std::move(environment), prepare);
    }

    ui::MainWindow& window() const { return *f->window; }
    ScriptedDialogs& dialogs() const { return f->dialogs; }
    LogCapture& log() const { return f->log; }
    const TestSandbox& sandbox() const { return f->sandbox; }
    template <typename W> W* child(const char* name) const {
        W* widget = f->child<W>(name);
        if (widget == nullptr) {
            qFatal("no widget named %s", name);
        }
        return widget;
    }
    QStringList feed() const { return f->feed_messages(); }
    // Waits until the window shows the store's answers to everything asked of it so far.
    bool settled() const {
        return QTest::qWaitFor([this] { return !window().store_work_pending(); }, 30000);
    }

    static QString flag(bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); }
    // The seven saved controls in file order, as one comparable line.
    QString controls() const {
        return QStringLiteral("watch=%1 | output=%2 | duplicates=%3 | ai=%4 | size=%5 | interval=%6 | mode=%7")
            .arg(child<QLineEdit>("folder_input")->text(), child<QLineEdit>("output_input")->text())
            .arg(flag(child<QCheckBox>("duplicate_check")->isChecked()),
                 flag(child<QCheckBox>("ai_check")->isChecked()))
            .arg(child<QSpinBox>("max_size_spin")->value())
            .arg(child<QSpinBox>("interval_spin")->value())
            .arg(child<QRadioButton>("batch_mode")->isChecked() ? QStringLiteral("batch")
                                                                : QStringLiteral("continuous"));
    }
    void set_controls(const QString& watch, const QString& output, bool duplicates, bool ai, int size, int interval,
                      bool batch) const {
        child<QLineEdit>("folder_input")->setText(watch);
        child<QLineEdit>("output_input")->setText(output);
        child<QCheckBox>("duplicate_check")->setChecked(duplicates);
        child<QCheckBox>("ai_check")->setChecked(ai);
        child<QSpinBox>("max_size_spin")->setValue(size);
        child<QSpinBox>("interval_spin")->setValue(interval);
        child<QRadioButton>(batch ? "batch_mode" : "continuous_mode")->setChecked(true);
    }
    // Starts organizing `watch` once as a batch through the window; wait for batch_done().
    void begin_batch(const QString& watch) const {
        age_files(watch); // a batch passes over files changed just now
        child<QLineEdit>("folder_input")->setText(watch);
        child<QRadioButton>("batch_mode")->setChecked(true);
        child<QCheckBox>("preview_check")->setChecked(false); // straight to the confirmation
        dialogs().answer_message(QMessageBox::Yes);           // "Confirm Batch Organization"
        window().start_monitoring();
    }
    // Whether the batch summary box has been shown.
    bool batch_done() const {
        for (const DialogRequest& r : dialogs().messages()) {
            if (r.title == QLatin1String("Batch Complete")) {
                return true;
            }
        }
        return false;
    }
    QStringList boxes() const {
        QStringList out;
        for (const DialogRequest& r : dialogs().messages()) {
            out.append(r.title + QStringLiteral(": ") + r.text);
        }
        return out;
    }
};

// Puts a program named xdg-open first on PATH that records the folder it was asked to show,
// so the window's folder commands can be observed without a file manager. Restores PATH. On
// Windows the folder goes to the shell as a file: URL, which a recorder takes instead.
class FolderOpenerStandIn {
public:
#if defined(Q_OS_WIN)
    explicit FolderOpenerStandIn(const TestSandbox& sandbox)
        : record_(sandbox.path(QStringLiteral("opened.txt"))), recorder_(record_) {}
#else
    explicit FolderOpenerStandIn(const TestSandbox& sandbox)
        : record_(sandbox.path(QStringLiteral("opened.txt"))), previous_path_(qgetenv("PATH")) {
        const QString bin = sandbox.make_dir(QStringLiteral("bin"));
        const QString script =
            sandbox.write_file(QStringLiteral("bin/xdg-open"), QByteArray("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '") +
                                                                   QFile::encodeName(record_) + "'\n");
        QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("PATH", QFile::encodeName(bin) + ':' + previous_path_);
    }
    ~FolderOpenerStandIn() {
        qputenv("PATH", previous_path_);
    }
#endif
    FolderOpenerStandIn(const FolderOpenerStandIn&) = delete;
    FolderOpenerStandIn& operator=(const FolderOpenerStandIn&) = delete;

    // The folders shown so far, sorted: the opener runs detached, so the records of two
    // requests may come in either order.
    QStringList opened() const {
        QFile file(record_);
        if (!file.open(QIODevice::ReadOnly)) {
            return {};
        }
        QStringList folders = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        folders.sort();
        return folders;
    }

private:
    QString record_;
#if defined(Q_OS_WIN)
    UrlOpenRecorder recorder_;
#else
    QByteArray previous_path_;
#endif
};

} // namespace ordivane::test
