// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/ui/common/translations.h"

#include "app/core/common/logger.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

namespace ordivane::ui {

namespace {

// A translator lives as long as the application that reads it.
QTranslator* load_from(const QLocale& locale, const QString& name, const QStringList& folders) {
    auto* translator = new QTranslator(QCoreApplication::instance());
    for (const QString& folder : folders) {
        if (translator->load(locale, name, QStringLiteral("_"), folder)) {
            return translator;
        }
    }
    delete translator;
    return nullptr;
}

} // namespace

QStringList translation_folders(const QString& program_folder) {
    const QDir program(program_folder);
    return {program.filePath(QStringLiteral("translations")),
            QDir::cleanPath(program.filePath(QStringLiteral("../share/ordivane/translations")))};
}

QString install_translations(const QLocale& locale, const QStringList& folders) {
    QTranslator* own = load_from(locale, QStringLiteral("ordivane"), folders);
    if (own == nullptr) {
        return {};
    }
    // Qt's texts only with the window's own, so a language the window lacks does not mix two.
    QStringList qt_folders{QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
    qt_folders += folders;
    if (QTranslator* qt = load_from(locale, QStringLiteral("qtbase"), qt_folders)) {
        QCoreApplication::installTranslator(qt);
    }
    QCoreApplication::installTranslator(own);
    app_logger().info("Window language: {} ({})", own->language().toStdString(), own->filePath().toStdString());
    return own->filePath();
}

} // namespace ordivane::ui
