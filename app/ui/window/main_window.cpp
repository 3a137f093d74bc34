// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/ui/window/main_window.h"

#include "app/core/content_analyzer/content_analyzer.h"
#include "app/core/database/database.h"
#include "app/core/common/logger.h"
#include "app/core/organizer/organizer.h"
#include "app/core/rules_engine/rules_engine.h"
#include "app/ui/common/dialog_service.h"
#include "app/ui/tray/system_tray.h"
#include "app/ui/common/theme.h"
#include "app/version.h"

#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

#ifdef Q_OS_WIN
#include <QDir>
#include <windows.h>
#include <shellapi.h>
#endif

namespace ordivane::ui {
namespace {

constexpr int FEED_LIMIT = 100;

} // namespace

MainWindow::MainWindow(DialogService& dialog_service, WindowEnvironment window_environment, QWidget* parent)
    : QMainWindow(parent), dialogs(dialog_service), environment(std::move(window_environment)),
      // The order matters: the store creates the data folder, the rules engine the rules file.
      database(std::make_unique<Database>(std::nullopt, SystemClock::instance(), Database::OnDamage::SetAside)),
      content_analyzer(std::make_unique<ContentAnalyzer>()), rules_engine(std::make_unique<RulesEngine>()) {
    init_ui();
    setup_system_tray();
    load_config();
    setup_timers();
    QTimer::singleShot(3000, this, &MainWindow::check_for_updates_background);
    if (const std::optional<StoreReplacement>& replaced = database->replacement()) {
        const StoreReplacement info = *replaced;
        // Once the window shows, so the box has it as its parent on screen.
        QTimer::singleShot(0, this, [this, info] {
            log_activity(
                QStringLiteral("⚠️ Damaged database kept as %1; a fresh one was started").arg(info.damaged_file));
            dialogs.warning(this, QStringLiteral("Database Damaged"),
                            QStringLiteral("The history database was damaged (%1) and could not be used.\n\n"
                                           "It has been kept, unchanged, as:\n%2\n\n"
                                           "A fresh, empty database was started at:\n%3\n\n"
                                           "Your files are not affected. The earlier history stays in the kept file.")
                                .arg(info.reason, info.damaged_file, info.fresh_file));
        });
    }
}

// Out of line: the members' types are complete only here.
MainWindow::~MainWindow() {
    // The manager belongs to the application object; a window that goes without its close
    // flow (which has already let go of it) must not leave it behind pointing at this window.
    delete tray_manager.data();
}

void MainWindow::init_ui() {
    setWindowTitle(QStringLiteral("Ordivane"));
    setGeometry(100, 50, 1200, 800);
    setMinimumSize(1000, 700);

    auto* central = new QWidget(this);
    setCentralWidget(central);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(15, 15, 15, 15);
    layout->setSpacing(10);

    layout->addWidget(create_header());

    tabs = new QTabWidget(central);
    tabs->setObjectName(QStringLiteral("tabs"));
    tabs->setDocumentMode(true);
    // In document mode the tab bar would draw a bright base line across the dark header.
    tabs->tabBar()->setDrawBase(false);
    create_dashboard_tab();
    create_settings_tab();
    create_analytics_tab();
    create_rules_tab();
    create_logs_tab();
    layout->addWidget(tabs);

    create_status_bar();
}

QWidget* MainWindow::create_header() {
    auto* header = new QFrame(this);
    header->setMaximumHeight(80);
    auto* layout = new QHBoxLayout(header);

    auto* titles = new QVBoxLayout;
    auto* title = new QLabel(QStringLiteral("🗂️ Ordivane"), header);
    title->setObjectName(QStringLiteral("title_label"));
    title->setFont(ui_font(24, true));
    auto* subtitle = new QLabel(QStringLiteral("Intelligent automated file management system"), header);
    subtitle->setObjectName(QStringLiteral("subtitle_label"));
    subtitle->setFont(ui_font(10));
    subtitle->setStyleSheet(QStringLiteral("color: #888888;"));
    titles->addWidget(title);
    titles->addWidget(subtitle);
    layout->addLayout(titles);

    layout->addStretch();

    quick_stats = new QLabel(QStringLiteral("Files: 0 | Active: No"), header);
    quick_stats->setObjectName(QStringLiteral("quick_stats"));
    quick_stats->setFont(ui_font(11));
    layout->addWidget(quick_stats);
    return header;
}

void MainWindow::create_status_bar() {
    QStatusBar* bar = statusBar();
    bar->setStyleSheet(QStringLiteral("QStatusBar { border-top: 1px solid #3a3a3a; padding: 5px; }"));
    status_message = new QLabel(QStringLiteral("Ready"), bar);
    status_message->setObjectName(QStringLiteral("status_message"));
    bar->addWidget(status_message);
    auto* version = new QLabel(QStringLiteral("Version %1").arg(QString::fromUtf8(version::APP_VERSION)), bar);
    version->setObjectName(QStringLiteral("status_version"));
    bar->addPermanentWidget(version);
}

void MainWindow::log_activity(const QString& message) {
    const QString line =
        QStringLiteral("[%1] %2").arg(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")), message);
    activity_list->insertItem(0, line);
    while (activity_list->count() > FEED_LIMIT) {
        delete activity_list->takeItem(activity_list->count() - 1);
    }
    log_text->append(line);
}

void MainWindow::select_folder() {
    const QString folder =
        dialogs.get_existing_directory(this, QStringLiteral("Select Folder to Monitor"), QString());
    if (folder.isEmpty()) {
        return;
    }
    folder_input->setText(folder);
    log_activity(QStringLiteral("📁 Selected watch folder: %1").arg(folder));
}

void MainWindow::select_output_folder() {
    const QString folder = dialogs.get_existing_directory(this, QStringLiteral("Select Output Folder"), QString());
    if (folder.isEmpty()) {
        return;
    }
    output_input->setText(folder);
    log_activity(QStringLiteral("📁 Selected output folder: %1").arg(folder));
}

void MainWindow::open_folder_in_explorer(const QString& folder_path) {
    if (!QFileInfo::exists(folder_path)) {
        dialogs.warning(this, QStringLiteral("Folder Not Found"),
                        QStringLiteral("The folder does not exist:\n%1").arg(folder_path));
        return;
    }

    QString error;
#if defined(Q_OS_WIN)
    const std::wstring native = QDir::toNativeSeparators(folder_path).toStdWString();
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", native.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    if (result <= 32) {
        error = QStringLiteral("ShellExecute failed with code %1").arg(static_cast<qint64>(result));
    }
#else
#if defined(Q_OS_MACOS)
    const QString program = QStringLiteral("open");
#else
    const QString program = QStringLiteral("xdg-open");
#endif
    // The path is one argument of its own: no shell ever sees it. Detached, because an opener
    // may stay in the foreground as the file manager itself; waiting for it would freeze the
    // window, and it must outlive the application.
    QProcess process;
    process.setProgram(program);
    process.setArguments({folder_path});
    process.setStandardInputFile(QProcess::nullDevice());
    if (!process.startDetached()) {
        error = process.errorString();
    }
#endif
    if (!error.isEmpty()) {
        app_logger().error("Failed to open folder: {}", error.toStdString());
        dialogs.warning(this, QStringLiteral("Error"), QStringLiteral("Failed to open folder:\n%1").arg(error));
    }
}

} // namespace ordivane::ui
