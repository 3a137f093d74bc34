// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/ui/common/theme.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>

#include <iostream>

namespace ordivane::ui {
namespace {

// Gives the application its dark look, picks the fonts and finds a picture for the window icon.
// The palette and the style sheet are built separately and set together, the palette covering what
// no style rule reaches. The font functions share one helper that lists family names in order of
// preference, so that Qt takes a glyph missing from the first family out of a later one. The icon
// goes from the program's folder through an ordered list of paths to the first file that decodes.
// Font and icon work needs the QApplication object to exist already.
const QString emoji_family = QStringLiteral("Noto Color Emoji");

// Only families that exist go into the list: a missing first family would otherwise let the
// emoji font become the primary one and draw digits and blanks.
QStringList families_with_fallback(const QString& preferred, QFontDatabase::SystemFont fallback) {
    QStringList families;
    if (QFontDatabase::hasFamily(preferred)) {
        families << preferred;
    }
    // The system font may be an alias ("Sans Serif"); QFontInfo names the family really used.
    const QString system = QFontInfo(QFontDatabase::systemFont(fallback)).family();
    // Where the system font is the preferred family itself the name stays in the list once. With
    // the preferred family missing and the system font resolving to "DejaVu Sans", the list starts
    // with "DejaVu Sans".
    if (!system.isEmpty() && !families.contains(system)) {
        families << system;
    }
    // It must stay last: for each glyph Qt takes the first listed family that has it, so text
    // keeps its own font and only emoji reach this one.
    if (QFontDatabase::hasFamily(emoji_family)) {
        families << emoji_family;
    }
    return families;
}

// The first family Qt really draws with fixed pitch: "Consolas", the system's fixed font, then
// any installed family fontconfig marks as fixed. The system's fixed font alone is not enough:
// "monospace" may resolve to a family Qt does not report as fixed-pitch (Noto Sans Mono).
QString fixed_pitch_family() {
    // Worked out once, on the first call, because the search below may walk through every
    // installed family. The answer is kept until the program ends, so a font installed later is
    // not noticed.
    static const QString chosen = [] {
        const QString system = QFontInfo(QFontDatabase::systemFont(QFontDatabase::FixedFont)).family();
        // The order is the preference. Both names may turn up again in the loop that follows,
        // which only means that a rejected name is tested twice.
        QStringList candidates{QStringLiteral("Consolas"), system};
        for (const QString& family : QFontDatabase::families()) {
            if (QFontDatabase::isFixedPitch(family)) {
                candidates << family;
            }
        }
        for (const QString& family : candidates) {
            if (!QFontDatabase::hasFamily(family)) {
                continue;
            }
            // Asking for a family does not prove that Qt uses it. QFontInfo describes the font
            // after matching, so a name that Qt replaces with another family fails the comparison,
            // even if the replacement has fixed pitch.
            const QFontInfo info{QFont(family)};
            if (info.family() == family && info.fixedPitch()) {
                return family;
            }
        }
        // Reached when no candidate passed both tests. The name is then returned untested, and
        // fixed_font() still adds its style hint.
        return system;
    }();
    return chosen;
}

} // namespace

// Each colour is set without naming a colour group, so it holds for active, inactive and disabled
// widgets alike. The grey of a disabled button comes from the style sheet's :disabled rules, not
// from here.
QPalette dark_palette() {
    QPalette p;
    // The same colour as #1e1e1e in the style sheet (30 is hexadecimal 1e). A change here needs
    // the same change there, or the surfaces no longer match.
    p.setColor(QPalette::Window, QColor(30, 30, 30));
    p.setColor(QPalette::WindowText, QColor(220, 220, 220));
    p.setColor(QPalette::Base, QColor(20, 20, 20));
    p.setColor(QPalette::AlternateBase, QColor(30, 30, 30));
    p.setColor(QPalette::ToolTipBase, QColor(20, 20, 20));
    p.setColor(QPalette::ToolTipText, QColor(220, 220, 220));
    p.setColor(QPalette::Text, QColor(220, 220, 220));
    p.setColor(QPalette::Button, QColor(30, 30, 30));
    p.setColor(QPalette::ButtonText, QColor(220, 220, 220));
    p.setColor(QPalette::BrightText, Qt::red);
    // The accent colour, written #0078d7 in the style sheet: 120 is hexadecimal 78 and 215 is d7.
    p.setColor(QPalette::Link, QColor(0, 120, 215));
    p.setColor(QPalette::Highlight, QColor(0, 120, 215));
    p.setColor(QPalette::HighlightedText, Qt::white);
    return p;
}

// Qt draws its own balloon (QBalloonTip) on trays without a notification service: pale yellow
// with black text, but the QLabel rule below would turn its text light grey. Both of its colours
// are therefore set here, so it stays readable whatever the rest of the sheet says.
QString dark_style_sheet() {
    // Rules with #startButton and #stopButton match widgets by object name, so renaming those
    // widgets loses their colours. An id outweighs a plain QPushButton rule, which is why the two
    // ids need a :disabled rule of their own: without it a disabled start button would stay blue.
    return QStringLiteral(R"(
QMainWindow {
    background-color: #1e1e1e;
}
QGroupBox {
    border: 1px solid #3a3a3a;
    border-radius: 8px;
    margin-top: 12px;
    padding: 15px;
    font-weight: bold;
    color: #e0e0e0;
}
QGroupBox::title {
    subcontrol-origin: margin;
    left: 10px;
    padding: 0 5px;
}
QPushButton {
    background-color: #2d2d2d;
    border: 1px solid #3a3a3a;
    border-radius: 6px;
    padding: 3px 20px;
    color: #e0e0e0;
    font-size: 13px;
    font-weight: 500;
}
QPushButton:hover {
    background-color: #3a3a3a;
    border: 1px solid #0078d7;
}
QPushButton:pressed {
    background-color: #2a2a2a;
}
QPushButton:disabled {
    background-color: #252525;
    color: #666666;
}
QPushButton#startButton {
    background-color: #0078d7;
    border: none;
}
QPushButton#startButton:hover {
    background-color: #0096ff;
}
QPushButton#stopButton {
    background-color: #d73737;
    border: none;
}
QPushButton#stopButton:hover {
    background-color: #ff4444;
}
QPushButton#startButton:disabled, QPushButton#stopButton:disabled {
    background-color: #252525;
    border: 1px solid #3a3a3a;
    color: #666666;
}
QLabel {
    color: #e0e0e0;
}
QToolTip {
    background-color: #141414;
    border: 1px solid #3a3a3a;
    color: #e0e0e0;
}
QBalloonTip {
    background-color: #ffffe1;
    color: #000000;
}
QBalloonTip QLabel {
    color: #000000;
}
QTextEdit, QListWidget, QTableWidget {
    background-color: #1a1a1a;
    border: 1px solid #3a3a3a;
    border-radius: 6px;
    padding: 8px;
    color: #e0e0e0;
}
QLineEdit, QComboBox {
    background-color: #2d2d2d;
    border: 1px solid #3a3a3a;
    border-radius: 6px;
    padding: 8px;
    color: #e0e0e0;
}
QLineEdit:focus, QComboBox:focus {
    border: 1px solid #0078d7;
}
QCheckBox {
    color: #e0e0e0;
    spacing: 8px;
}
QCheckBox::indicator {
    width: 18px;
    height: 18px;
    border-radius: 4px;
    border: 1px solid #3a3a3a;
    background-color: #2d2d2d;
}
QCheckBox::indicator:checked {
    background-color: #0078d7;
    border: 1px solid #0078d7;
    image: url(:/theme/check.png);
}
QCheckBox::indicator:disabled {
    background-color: #252525;
    border: 1px solid #333333;
}
QCheckBox::indicator:checked:disabled {
    background-color: #3a5a78;
    image: url(:/theme/check.png);
}
QAbstractItemView::indicator {
    width: 16px;
    height: 16px;
    border-radius: 3px;
    border: 1px solid #5a5a5a;
    background-color: #2d2d2d;
}
QAbstractItemView::indicator:checked {
    background-color: #0078d7;
    border: 1px solid #0078d7;
    image: url(:/theme/check.png);
}
QProgressBar {
    border: 1px solid #3a3a3a;
    border-radius: 6px;
    text-align: center;
    background-color: #2d2d2d;
}
QProgressBar::chunk {
    background-color: #0078d7;
    border-radius: 5px;
}
QTabWidget::pane {
    border: 1px solid #3a3a3a;
    border-radius: 6px;
    background-color: #1e1e1e;
}
QTabBar::tab {
    background-color: #2d2d2d;
    border: 1px solid #3a3a3a;
    padding: 10px 20px;
    margin-right: 2px;
    border-top-left-radius: 6px;
    border-top-right-radius: 6px;
}
QTabBar::tab:selected {
    background-color: #1e1e1e;
    border-bottom-color: #1e1e1e;
}
QTabBar::tab:hover {
    background-color: #3a3a3a;
}
QScrollArea {
    border: none;
    background-color: transparent;
}
QScrollBar:vertical {
    border: none;
    background-color: #2d2d2d;
    width: 12px;
    border-radius: 6px;
    margin: 0px;
}
QScrollBar::handle:vertical {
    background-color: #4a4a4a;
    border-radius: 6px;
    min-height: 20px;
}
QScrollBar::handle:vertical:hover {
    background-color: #5a5a5a;
}
QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical {
    height: 0px;
}
QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical {
    background: none;
}
)");
}

void apply_dark_theme(QApplication& app) {
    app.setPalette(dark_palette());
    app.setStyleSheet(dark_style_sheet());
}

// The point size must be above zero, as Qt requires. Bold is set explicitly both ways, so the
// result does not depend on the weight of the application's default font.
QFont ui_font(int point_size, bool bold) {
    QFont font;
    font.setFamilies(families_with_fallback(QStringLiteral("Segoe UI"), QFontDatabase::GeneralFont));
    font.setPointSize(point_size);
    font.setBold(bold);
    return font;
}

QFont fixed_font(int point_size) {
    QFont font;
    // The family found by the search goes first and the system's fixed font second. If they are
    // the same family, the helper lists it once.
    font.setFamilies(families_with_fallback(fixed_pitch_family(), QFontDatabase::FixedFont));
    // Matters when none of the listed families can be used: Qt then looks for a monospaced
    // substitute instead of a proportional one.
    font.setStyleHint(QFont::Monospace);
    font.setPointSize(point_size);
    return font;
}

void apply_default_font(QApplication& app) {
    // Starts from the current default, so size, weight and style stay as the platform set them and
    // only the families change.
    QFont font = QApplication::font();
    // The name is resolved through QFontInfo first, because the default may be an alias such as
    // "Sans Serif", and the helper keeps only names that exist as families.
    font.setFamilies(families_with_fallback(QFontInfo(font).family(), QFontDatabase::GeneralFont));
    app.setFont(font);
}

QString program_folder() {
    return QCoreApplication::applicationDirPath();
}

QStringList icon_candidates(const QString& program_folder) {
    const QDir program(program_folder);
    // The paths are only put together here, not checked. The relative ones are resolved when the
    // file is looked for, so they follow the working directory of that moment.
    return {
        program.filePath(QStringLiteral("app/resources/icon.png")),
        program.filePath(QStringLiteral("resources/icon.png")),
        QStringLiteral("app/resources/icon.png"),
        QStringLiteral("resources/icon.png"),
        QStringLiteral("icon.png"),
    };
}

QString installed_icon_path(const QString& program_folder) {
    // The ".." is folded as text, without looking at the disk: a program in /usr/bin gets
    // /usr/share/icons/hicolor/256x256/apps as the icon's folder.
    return QDir::cleanPath(
        QDir(program_folder).filePath(QStringLiteral("../share/icons/hicolor/256x256/apps/com.quorvel.ordivane.png")));
}

QStringList application_icon_candidates(const QString& program_folder) {
    // The installed icon comes last, so a picture beside the program or in the working directory
    // wins over it.
    return icon_candidates(program_folder) << installed_icon_path(program_folder);
}

bool set_application_icon(QApplication& app, const QStringList& candidates, std::ostream& out) {
    for (const QString& path : candidates) {
        // A missing file is the normal case for most places in the list, so it is passed over
        // without a message.
        if (!QFileInfo::exists(path)) {
            continue;
        }
        QImageReader reader(path);
        // Decoding through a reader keeps the reason of a failure at hand for the message below. A
        // file that exists but cannot be read does not end the search.
        const QImage image = reader.read();
        if (image.isNull()) {
            out << "⚠️ Failed to load icon from " << path.toStdString() << ": "
                << reader.errorString().toStdString() << std::endl;
            continue;
        }
        const QIcon icon(QPixmap::fromImage(image));
        if (icon.isNull()) {
            continue;
        }
        app.setWindowIcon(icon);
        out << "✅ Application icon set: " << path.toStdString() << std::endl;
        return true;
    }
    // Nothing was set on the application, so it keeps the window icon it had before the call.
    out << "⚠️ No icon file found, using default" << std::endl;
    return false;
}

bool set_application_icon(QApplication& app) {
    return set_application_icon(app, application_icon_candidates(program_folder()), std::cout);
}

} // namespace ordivane::ui
