// SPDX-License-Identifier: LicenseRef-Proprietary
// Start-up: logging, the Qt application, the theme and the one main window.

#include "app/core/common/autostart.h"
#include "app/core/common/logger.h"
#include "app/core/common/workdir.h"
#include "app/core/database/database.h"
#include "app/ui/common/dialog_service.h"
#include "app/ui/common/theme.h"
#include "app/ui/common/translations.h"
#include "app/ui/window/main_window.h"
#include "app/ui/window/single_instance.h"
#include "app/version.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QLocale>

#include <cstring>
#include <exception>
#include <iostream>
#include <memory>
#include <optional>

#ifdef Q_OS_WIN
#include <shobjidl.h>
#include <windows.h>
#endif

namespace {

#ifdef Q_OS_WIN
// Windows groups the taskbar button and attributes notifications by this identity; it must be
// set before any window exists (and after the application, which knows the program's folder).
void set_process_identity() {
    const HRESULT result = SetCurrentProcessExplicitAppUserModelID(L"ordivane");
    if (FAILED(result)) {
        std::cout << "Could not set AppUserModelID: HRESULT " << std::hex << result << std::dec << std::endl;
        return;
    }
    const QString candidate = ordivane::ui::icon_candidates(ordivane::ui::program_folder()).constFirst();
    if (QFileInfo::exists(candidate)) {
        std::cout << "Registering notification icon: " << QFileInfo(candidate).absoluteFilePath().toStdString()
                  << std::endl;
    }
}

// Qt's default font engine on Windows (GDI) reads a font's outline metrics without asking whether
// the system could give them; for a colour emoji font made of bitmaps only (Wine offers the Linux
// system's Noto Color Emoji) it reads garbage and the start crashes while laying out text. The
// DirectWrite engine measures such fonts and draws colour emoji everywhere. A platform named on
// the command line or in QT_QPA_PLATFORM still decides.
void prefer_directwrite_fonts(int argc, char** argv) {
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        return;
    }
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0) {
            return;
        }
    }
    qputenv("QT_QPA_PLATFORM", "windows:fontengine=directwrite");
}
#endif

// Whether a critical box can be shown at all; without a display creating the application
// would abort instead of reporting. The offscreen and minimal platforms show nothing on any
// system: a box there would wait for a click that never comes.
bool display_available() {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.startsWith("offscreen") || platform.startsWith("minimal")) {
        return false;
    }
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    return true;
#else
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
#endif
}

// The command line. --help and --version are answered before anything else starts (no log
// folder, no display needed); the rest is read once the Qt application has taken its own options.
struct StartOptions {
    // Without a value the option was not given and the current directory stays; an empty string
    // would mean it was given as empty.
    std::optional<QString> workdir;
    bool login_start = false;
    // Not empty means the command line is refused; the other fields then still hold their
    // defaults.
    QString error;
};

// Both parsing passes take their options from here, so the help text and the options accepted
// later cannot drift apart.
void describe_options(QCommandLineParser& parser) {
    parser.setApplicationDescription(QString::fromUtf8(ordivane::version::APP_DESCRIPTION));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption(ordivane::workdir_option());
    parser.addOption(ordivane::autostart_option());
}

// Returns the exit status when the question was answered and nullopt when start-up should go on.
// No application object exists yet, so the arguments are decoded from argv by hand. It uses
// parse() and not process(), because process() would end the program at an unknown option.
std::optional<int> answer_help_or_version(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    // These are static settings, so they can be made before an application object exists.
    QCoreApplication::setApplicationName(QStringLiteral("Ordivane"));
    QCoreApplication::setApplicationVersion(QString::fromUtf8(ordivane::version::APP_VERSION));
    QCommandLineParser parser;
    describe_options(parser);
    // Unknown options may still be the toolkit's own (-platform ...); they are judged later.
    parser.parse(arguments);
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"))) {
        // Without an application object the help text carries a placeholder for the program name.
        // The file name of the first argument takes its place, so /opt/x/ordivane is shown as
        // ordivane; the fallback covers an empty argument list.
        const QString program = QFileInfo(arguments.value(0, QStringLiteral("ordivane"))).fileName();
        std::cout << parser.helpText().replace(QStringLiteral("<executable_name>"), program).toStdString();
        return 0;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        std::cout << "Ordivane " << ordivane::version::APP_VERSION << std::endl;
        return 0;
    }
    return std::nullopt;
}

// Reads the arguments left after Qt has removed its own, and stops at the first problem. Unlike
// the pass in answer_help_or_version(), an unknown option is an error here.
StartOptions read_start_options(const QStringList& arguments) {
    QCommandLineParser parser;
    describe_options(parser);
    StartOptions options;
    if (!parser.parse(arguments)) {
        options.error = parser.errorText();
        return options;
    }
    // The program takes options alone, so a stray word is refused by name and not silently
    // ignored.
    if (!parser.positionalArguments().isEmpty()) {
        options.error = QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments().constFirst());
        return options;
    }
    if (parser.isSet(QStringLiteral("workdir"))) {
        options.workdir = parser.value(QStringLiteral("workdir"));
    }
    options.login_start = parser.isSet(QStringLiteral("autostart"));
    return options;
}

// Tells the user why start-up failed and returns 1, so that main() can return the call directly.
// The text goes to stderr first and so gets out even if no box can be shown. Pass null for app
// when no QApplication exists yet; argc is a reference because QApplication keeps one for its
// whole life.
int report_start_failure(int& argc, char** argv, QApplication* app, const QString& text) {
    std::cerr << text.toStdString() << std::endl;
    // Declared at function level so that an application made here outlives the dialog that needs
    // it.
    std::optional<QApplication> own_app;
    if (app == nullptr && display_available()) {
        own_app.emplace(argc, argv);
        app = &*own_app;
    }
    // An application handed in by main() may itself run on a platform without a screen, so the
    // display is checked for it as well.
    if (app != nullptr && display_available()) {
        ordivane::ui::QtDialogService dialogs;
        dialogs.critical(nullptr, QStringLiteral("Ordivane"), text);
    }
    return 1;
}

} // namespace

int main(int argc, char* argv[]) {
    if (const std::optional<int> answered = answer_help_or_version(argc, argv)) {
        return *answered;
    }
#ifdef Q_OS_WIN
    prefer_directwrite_fonts(argc, argv);
#endif

    try {
        ordivane::setup_logger();
    } catch (const std::exception& e) {
        QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
        return report_start_failure(argc, argv, nullptr,
                                    QStringLiteral("Ordivane cannot start: the log folder or file cannot be "
                                                   "created.\n%1")
                                        .arg(QString::fromUtf8(e.what())));
    }

    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    QApplication app(argc, argv);
#ifdef Q_OS_WIN
    // The program's folder is known once the application exists; no window exists yet.
    set_process_identity();
#endif
    QApplication::setApplicationName(QStringLiteral("Ordivane"));
    QApplication::setOrganizationName(QStringLiteral("Quorvel"));
    QApplication::setApplicationDisplayName(QStringLiteral("Ordivane"));
    QGuiApplication::setDesktopFileName(QStringLiteral("com.quorvel.ordivane"));
    // The system's languages (LANGUAGE, LC_ALL, LC_MESSAGES, LANG) pick the window's texts.
    ordivane::ui::install_translations(QLocale(), ordivane::ui::translation_folders(ordivane::ui::program_folder()));

    // Command line, single instance and working directory, before anything reads the rules
    // and settings files.
    const StartOptions options = read_start_options(QApplication::arguments());
    if (!options.error.isEmpty()) {
        return report_start_failure(
            argc, argv, &app,
            QStringLiteral("Ordivane cannot start: %1\nRun ordivane --help for the options.").arg(options.error));
    }
    ordivane::ui::SingleInstance instance;
    if (!instance.claim()) {
        return 0;
    }
    if (options.workdir) {
        const ordivane::WorkdirOutcome workdir = ordivane::enter_workdir(*options.workdir);
        if (!workdir.entered) {
            return report_start_failure(argc, argv, &app,
                                        QStringLiteral("Ordivane cannot start: the working directory '%1' cannot be "
                                                       "used: %2.")
                                            .arg(workdir.path, workdir.error));
        }
    }

    QApplication::setStyle(QStringLiteral("Fusion"));
    ordivane::ui::apply_default_font(app);

    const bool icon_set = ordivane::ui::set_application_icon(app);
    if (!icon_set) {
        std::cout << "WARNING: Could not set application icon - taskbar may show a generic program icon" << std::endl;
    }

    ordivane::ui::apply_dark_theme(app);

    ordivane::ui::QtDialogService dialogs;
    std::unique_ptr<ordivane::ui::MainWindow> window;
    try {
        window = std::make_unique<ordivane::ui::MainWindow>(dialogs);
    } catch (const ordivane::StoreOpenError& e) {
        ordivane::log_error_with_trace("Failed to start the main window", e);
        return report_start_failure(
            argc, argv, &app,
            QStringLiteral("Ordivane cannot start: the main window could not be built.\n%1\n\n"
                           "What to do: make sure your account can write to %2 and the disk has free space, then "
                           "start Ordivane again. If the file is damaged, move it to another folder; Ordivane then "
                           "starts with an empty history.")
                .arg(QString::fromUtf8(e.what()), e.path()));
    } catch (const std::exception& e) {
        ordivane::log_error_with_trace("Failed to start the main window", e);
        return report_start_failure(argc, argv, &app,
                                    QStringLiteral("Ordivane cannot start: the main window could not be built.\n%1")
                                        .arg(QString::fromUtf8(e.what())));
    }

    if (icon_set) {
        const QStringList candidates = ordivane::ui::icon_candidates(ordivane::ui::program_folder());
        for (int i = 0; i < 2; ++i) {
            if (QFileInfo::exists(candidates[i])) {
                window->setWindowIcon(QIcon(candidates[i]));
                std::cout << "Window icon set: " << candidates[i].toStdString() << std::endl;
                break;
            }
        }
    }

    QObject::connect(&instance, &ordivane::ui::SingleInstance::activation_requested, window.get(),
                     &ordivane::ui::MainWindow::bring_to_front);
    window->show_at_start(options.login_start);
    return app.exec();
}
