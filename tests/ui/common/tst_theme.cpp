// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/ui/common/theme.h"
#include "tests/support/test_sandbox.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTableWidget>
#include <QtTest>

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <sstream>

// Stands in for Qt's own tray balloon, which only an X11 tray without a notification service
// shows. Style sheets select it by class name, and Qt gives it its own palette, as here.
class QBalloonTip final : public QWidget {
    Q_OBJECT

public:
    // With no parent, the balloon takes its style sheet from the application alone, which is where
    // apply_dark_theme sets it.
    QBalloonTip() : QWidget(nullptr, Qt::ToolTip) {
        auto* layout = new QVBoxLayout(this);
        // The labels are children of the balloon, so the selector "QBalloonTip QLabel" reaches
        // them and they are deleted together with it.
        title = new QLabel(QStringLiteral("Monitoring Started"), this);
        message = new QLabel(QStringLiteral("Watching the inbox"), this);
        layout->addWidget(title);
        layout->addWidget(message);
    }
    QLabel* title;
    QLabel* message;
};

using namespace ordivane;

// Tests the theme as data first (palette roles, the text of the sheet), then the fonts, then
// widgets under the applied theme, and last the search for the application icon. The tests that
// apply the theme change the one shared QApplication, so they take the style sheet off again at
// their end; the palette stays as set.
class TestTheme final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void palette_roles_data();
    void palette_roles();
    void style_sheet_rules_in_order();
    void style_sheet_properties_data();
    void style_sheet_properties();
    void apply_sets_palette_and_sheet();
    void fonts_start_with_an_installed_family_data();
    void fonts_start_with_an_installed_family();
    void popups_are_readable_data();
    void popups_are_readable();
    void balloon_text_readable_over_its_own_palette();
    void checked_boxes_show_a_tick_data();
    void checked_boxes_show_a_tick();
    void disabled_run_buttons_look_disabled_data();
    void disabled_run_buttons_look_disabled();
    void icon_candidates_in_order();
    void application_icon_data();
    void application_icon();
    void installed_icon_follows_the_candidates();
    void committed_icon_sizes_data();
    void committed_icon_sizes();
};

void TestTheme::palette_roles_data() {
    QTest::addColumn<int>("role");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("Window") << int(QPalette::Window) << QColor(30, 30, 30);
    QTest::newRow("WindowText") << int(QPalette::WindowText) << QColor(220, 220, 220);
    QTest::newRow("Base") << int(QPalette::Base) << QColor(20, 20, 20);
    QTest::newRow("AlternateBase") << int(QPalette::AlternateBase) << QColor(30, 30, 30);
    QTest::newRow("ToolTipBase") << int(QPalette::ToolTipBase) << QColor(20, 20, 20);
    QTest::newRow("ToolTipText") << int(QPalette::ToolTipText) << QColor(220, 220, 220);
    QTest::newRow("Text") << int(QPalette::Text) << QColor(220, 220, 220);
    QTest::newRow("Button") << int(QPalette::Button) << QColor(30, 30, 30);
    QTest::newRow("ButtonText") << int(QPalette::ButtonText) << QColor(220, 220, 220);
    QTest::newRow("BrightText") << int(QPalette::BrightText) << QColor(Qt::red);
    QTest::newRow("Link") << int(QPalette::Link) << QColor(0, 120, 215);
    QTest::newRow("Highlight") << int(QPalette::Highlight) << QColor(0, 120, 215);
    QTest::newRow("HighlightedText") << int(QPalette::HighlightedText) << QColor(Qt::white);
}

void TestTheme::palette_roles() {
    QFETCH(int, role);
    QFETCH(QColor, colour);
    // Reads the Active group alone. The disabled look is compared on real buttons in
    // disabled_run_buttons_look_disabled.
    QCOMPARE(ui::dark_palette().color(QPalette::Active, QPalette::ColorRole(role)), colour);
}

namespace {

// WCAG relative luminance and contrast ratio (1 to 21).
double luminance(const QColor& colour) {
    // Turns one sRGB channel from 0 to 1 into linear light: very dark values lie on a straight
    // line, the rest on a power curve. For a channel of 20, 20/255 is 0.078, above the limit, so
    // the curve applies and gives about 0.007.
    const auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    // The weights add up to 1, so white gives 1 and black gives 0. Green counts most and blue
    // least.
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter. Black and
    // white give 1.05 / 0.05 = 21, two equal colours give 1, and the added 0.05 keeps the divisor
    // above zero.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Selector -> declarations ("name: value" each), in the order of the sheet.
QList<std::pair<QString, QStringList>> parse_sheet(const QString& sheet) {
    // A list of pairs and not a map, because a map would lose the order of the rules and merge
    // repeated selectors.
    QList<std::pair<QString, QStringList>> rules;
    // Everything up to an opening brace is the selector and everything up to the closing one is
    // the body. The pattern knows nothing of comments or nested braces: a comment ahead of a rule
    // would become part of its selector.
    static const QRegularExpression rule(QStringLiteral(R"(([^{}]+)\{([^{}]*)\})"));
    for (const QRegularExpressionMatch& m : rule.globalMatch(sheet)) {
        QStringList declarations;
        for (const QString& part : m.captured(2).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            // The white space after the last semicolon is not an empty part, so SkipEmptyParts
            // keeps it and it has to be dropped here.
            if (!part.trimmed().isEmpty()) {
                // simplified() folds line breaks and indentation into single spaces, so the layout
                // of the sheet has no effect on the comparisons.
                declarations << part.simplified();
            }
        }
        rules.append({m.captured(1).simplified(), declarations});
    }
    return rules;
}

} // namespace

void TestTheme::style_sheet_rules_in_order() {
    QStringList selectors;
    for (const auto& [selector, declarations] : parse_sheet(ui::dark_style_sheet())) {
        selectors << selector;
    }
    // Of two matching rules with equal weight the later one wins, so the order is part of the
    // look. A rule that is added, dropped or moved in the sheet needs the same change here.
    // Selectors joined by commas form one entry.
    const QStringList expected{
        "QMainWindow",
        "QGroupBox",
        "QGroupBox::title",
        "QPushButton",
        "QPushButton:hover",
        "QPushButton:pressed",
        "QPushButton:disabled",
        "QPushButton#startButton",
        "QPushButton#startButton:hover",
        "QPushButton#stopButton",
        "QPushButton#stopButton:hover",
        "QPushButton#startButton:disabled, QPushButton#stopButton:disabled",
        "QLabel",
        "QToolTip",
        "QBalloonTip",
        "QBalloonTip QLabel",
        "QTextEdit, QListWidget, QTableWidget",
        "QLineEdit, QComboBox",
        "QLineEdit:focus, QComboBox:focus",
        "QCheckBox",
        "QCheckBox::indicator",
        "QCheckBox::indicator:checked",
        "QCheckBox::indicator:disabled",
        "QCheckBox::indicator:checked:disabled",
        "QAbstractItemView::indicator",
        "QAbstractItemView::indicator:checked",
        "QProgressBar",
        "QProgressBar::chunk",
        "QTabWidget::pane",
        "QTabBar::tab",
        "QTabBar::tab:selected",
        "QTabBar::tab:hover",
        "QScrollArea",
        "QScrollBar:vertical",
        "QScrollBar::handle:vertical",
        "QScrollBar::handle:vertical:hover",
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical",
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical",
    };
    QCOMPARE(selectors, expected);
}

void TestTheme::style_sheet_properties_data() {
    QTest::addColumn<QString>("selector");
    // Holds the whole body of the rule in the order of the sheet, so an extra, missing or moved
    // declaration fails as well as a wrong value.
    QTest::addColumn<QStringList>("declarations");
    QTest::newRow("group box") << "QGroupBox" << QStringList{"border: 1px solid #3a3a3a", "border-radius: 8px",
                                                             "margin-top: 12px",          "padding: 15px",
                                                             "font-weight: bold",         "color: #e0e0e0"};
    QTest::newRow("button") << "QPushButton" << QStringList{"background-color: #2d2d2d",
                                                            "border: 1px solid #3a3a3a",
                                                            "border-radius: 6px",
                                                            "padding: 3px 20px",
                                                            "color: #e0e0e0",
                                                            "font-size: 13px",
                                                            "font-weight: 500"};
    QTest::newRow("start") << "QPushButton#startButton" << QStringList{"background-color: #0078d7", "border: none"};
    QTest::newRow("stop hover") << "QPushButton#stopButton:hover" << QStringList{"background-color: #ff4444"};
    QTest::newRow("tab") << "QTabBar::tab"
                         << QStringList{"background-color: #2d2d2d",   "border: 1px solid #3a3a3a",
                                        "padding: 10px 20px",          "margin-right: 2px",
                                        "border-top-left-radius: 6px", "border-top-right-radius: 6px"};
    QTest::newRow("scroll page") << "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical"
                                 << QStringList{"background: none"};
}

void TestTheme::style_sheet_properties() {
    QFETCH(QString, selector);
    QFETCH(QStringList, declarations);
    for (const auto& [s, d] : parse_sheet(ui::dark_style_sheet())) {
        if (s == selector) {
            QCOMPARE(d, declarations);
            // Ends the test at the first rule with this selector, so QFAIL is reached only when
            // the sheet has none.
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("no rule for ") + selector));
}

void TestTheme::apply_sets_palette_and_sheet() {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    QVERIFY(app != nullptr);
    ui::apply_dark_theme(*app);
    QCOMPARE(app->styleSheet(), ui::dark_style_sheet());
    QCOMPARE(QApplication::palette().color(QPalette::Window), QColor(30, 30, 30));
    QCOMPARE(QApplication::palette().color(QPalette::Highlight), QColor(0, 120, 215));
    // The application is shared by all tests of this class, so the sheet must not stay on for the
    // next one.
    app->setStyleSheet(QString());
}

void TestTheme::fonts_start_with_an_installed_family_data() {
    QTest::addColumn<bool>("fixed");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("bold");
    QTest::newRow("title") << false << 24 << true;
    QTest::newRow("label") << false << 11 << false;
    QTest::newRow("log view") << true << 9 << false;
}

void TestTheme::fonts_start_with_an_installed_family() {
    QFETCH(bool, fixed);
    QFETCH(int, size);
    QFETCH(bool, bold);
    // fixed_font takes no weight, so a row with fixed set has to expect a font that is not bold.
    const QFont font = fixed ? ui::fixed_font(size) : ui::ui_font(size, bold);
    QCOMPARE(font.pointSize(), size);
    QCOMPARE(font.bold(), bold);
    const QStringList families = font.families();
    QVERIFY(!families.isEmpty());
    // A family that is not installed must not lead: the emoji font would then draw the digits.
    QVERIFY2(QFontDatabase::hasFamily(families.first()), qPrintable(families.join(", ")));
    QVERIFY(families.first() != QStringLiteral("Noto Color Emoji"));
    // QFontInfo tells which family Qt really picked. It must be the first one asked for and not a
    // substitute.
    QCOMPARE(QFontInfo(font).family(), families.first());
    if (QFontDatabase::hasFamily(QStringLiteral("Noto Color Emoji"))) {
        // At the end of the list the emoji font serves as a fallback for characters the families
        // before it lack. Where it is not installed, the end of the list is not checked.
        QCOMPARE(families.last(), QStringLiteral("Noto Color Emoji"));
    }
    if (fixed) {
        // Whatever the machine's "monospace" is, the log view gets a family Qt draws fixed-pitch
        // whenever one is installed.
        const QStringList installed = QFontDatabase::families();
        // Asks Qt about each installed family in the same way as the check below asks about the
        // log font. On a machine with no fixed-pitch family the expected answer is false, so the
        // test still holds there.
        const bool any_fixed = std::any_of(installed.begin(), installed.end(),
                                           [](const QString& family) { return QFontInfo(QFont(family)).fixedPitch(); });
        QCOMPARE(QFontInfo(font).fixedPitch(), any_fixed);
    } else {
        const QString preferred = QStringLiteral("Segoe UI");
        // Works in both directions: the preferred family leads where it is installed, and must not
        // lead where it is missing.
        QCOMPARE(families.first() == preferred, QFontDatabase::hasFamily(preferred));
    }
}

namespace {

// Looks up the value of one property in the rules with exactly this selector and answers the first
// hit. If the selector or the property is missing, the answer is a null string, from which QColor
// makes an invalid colour.
QString declaration(const QString& sheet, const QString& selector, const QString& property) {
    for (const auto& [s, declarations] : parse_sheet(sheet)) {
        if (s == selector) {
            for (const QString& d : declarations) {
                // The colon and space belong to the match, so a search for "border" passes over
                // "border-radius: 6px". They are also the 2 characters skipped below: "border:
                // none" gives "none".
                if (d.startsWith(property + QStringLiteral(": "))) {
                    return d.mid(property.size() + 2);
                }
            }
        }
    }
    return {};
}

constexpr double READABLE = 4.5; // WCAG AA for body text

} // namespace

void TestTheme::popups_are_readable_data() {
    QTest::addColumn<QString>("text_selector");
    QTest::addColumn<QString>("background_selector");
    QTest::newRow("tooltip") << "QToolTip"
                             << "QToolTip";
    // The balloon's text is drawn by its labels and its background by the balloon itself, so the
    // two colours come from two rules. The tooltip has both in one.
    QTest::newRow("balloon") << "QBalloonTip QLabel"
                             << "QBalloonTip";
}

void TestTheme::popups_are_readable() {
    QFETCH(QString, text_selector);
    QFETCH(QString, background_selector);
    const QString sheet = ui::dark_style_sheet();
    const QColor text(declaration(sheet, text_selector, QStringLiteral("color")));
    const QColor background(declaration(sheet, background_selector, QStringLiteral("background-color")));
    // An invalid QColor reads as black, so without this check a missing declaration could still
    // pass as good contrast.
    QVERIFY2(text.isValid() && background.isValid(), qPrintable(text_selector));
    QVERIFY2(contrast(text, background) >= READABLE, qPrintable(QString::number(contrast(text, background))));
}

// Through the real style sheet machinery, whatever palette the balloon brings: its texts must
// stand out from the background it is painted with.
void TestTheme::balloon_text_readable_over_its_own_palette() {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    ui::apply_dark_theme(*app);
    // Each pair is a window colour and a text colour. The first is readable as it stands. The
    // second is light on light and the third dark on dark, with a contrast of about 1.1, so these
    // two pass only if the style sheet overrides what the balloon brings.
    const QList<std::pair<QColor, QColor>> palettes{{QColor(0xff, 0xff, 0xe1), Qt::black},
                                                    {QColor(0xff, 0xff, 0xe1), QColor(0xe0, 0xe0, 0xe0)},
                                                    {QColor(20, 20, 20), QColor(30, 30, 30)}};
    for (const auto& [window, window_text] : palettes) {
        QBalloonTip balloon;
        QPalette palette = balloon.palette();
        palette.setColor(QPalette::Window, window);
        palette.setColor(QPalette::WindowText, window_text);
        balloon.setPalette(palette);
        // Applies the style sheet now. The balloon is never shown, so nothing else would do it
        // before the colours are read.
        balloon.ensurePolished();
        const QColor background = balloon.palette().color(QPalette::Window);
        for (QLabel* label : {balloon.title, balloon.message}) {
            label->ensurePolished();
            // foregroundRole() names the palette role the label draws its text with, so the check
            // reads the colour in use and does not assume WindowText.
            const QColor text = label->palette().color(label->foregroundRole());
            QVERIFY2(contrast(text, background) >= READABLE, qPrintable(QStringLiteral("%1 on %2: %3")
                                                                            .arg(text.name(), background.name())
                                                                            .arg(contrast(text, background))));
        }
    }
    app->setStyleSheet(QString());
}

void TestTheme::checked_boxes_show_a_tick_data() {
    QTest::addColumn<bool>("in_a_table");
    QTest::newRow("check box") << false;
    QTest::newRow("table cell") << true;
}

// Painted through the real style sheet: a checked box holds light tick pixels on its blue
// face, an unchecked one none, so "checked" is not told by colour alone.
void TestTheme::checked_boxes_show_a_tick() {
    QFETCH(bool, in_a_table);
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    ui::apply_dark_theme(*app);
    // Builds a new widget for the given state, grabs its picture and counts the light pixels. All
    // but the check state is the same in both calls, so light pixels from other parts, such as the
    // cell's text, weigh equally on both sides.
    const auto light_pixels = [in_a_table](bool checked) {
        QImage image;
        if (in_a_table) {
            QTableWidget table(1, 1);
            auto* item = new QTableWidgetItem(QStringLiteral("x"));
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
            // The table takes ownership of the item and deletes it when it goes out of scope.
            table.setItem(0, 0, item);
            table.resize(200, 80);
            table.show();
            image = table.grab().toImage();
        } else {
            QCheckBox box(QString(), nullptr);
            box.setChecked(checked);
            box.resize(40, 40);
            box.show();
            image = box.grab().toImage();
        }
        // A pixel is light when its lightness is over 200 of 255. Lightness is the mean of the
        // largest and smallest channel, so the highlight blue (0, 120, 215) comes to about 107 and
        // does not count, while a near-white tick does.
        int light = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                light += image.pixelColor(x, y).lightness() > 200 ? 1 : 0;
        return light;
    };
    const int unchecked = light_pixels(false);
    const int checked = light_pixels(true);
    // Asks for 10 pixels more than the unchecked picture and not for a fixed count, because the
    // unchecked one may hold light pixels of its own.
    QVERIFY2(checked >= unchecked + 10, qPrintable(QStringLiteral("%1 against %2").arg(checked).arg(unchecked)));
    app->setStyleSheet(QString());
}

void TestTheme::disabled_run_buttons_look_disabled_data() {
    QTest::addColumn<QString>("name");
    // These are the object names that the sheet's #startButton and #stopButton selectors look for.
    // Under another name the button would get the plain QPushButton rules and the test would
    // compare two equal buttons.
    QTest::newRow("Start") << "startButton";
    QTest::newRow("Stop") << "stopButton";
}

void TestTheme::disabled_run_buttons_look_disabled() {
    QFETCH(QString, name);
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    ui::apply_dark_theme(*app);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* run = new QPushButton(QStringLiteral("Go"), &window);
    run->setObjectName(name);
    auto* plain = new QPushButton(QStringLiteral("Go"), &window);
    for (QPushButton* button : {run, plain}) {
        // Both buttons get the same size, so face() samples the same spot on each: 12 pixels in
        // from the left and halfway down the 40 pixels of height.
        button->setFixedSize(200, 40);
        layout->addWidget(button);
    }
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // A point of the face clear of the text and the rounded corners.
    const auto face = [](QPushButton* button) { return button->grab().toImage().pixelColor(12, 20); };
    const auto text_colour = [](QPushButton* button) {
        // The text colour is read from the polished palette and not from the picture, where the
        // edges of the letters blend with the face.
        button->ensurePolished();
        return button->palette().color(QPalette::Disabled, QPalette::ButtonText);
    };

    // Has to be taken before the button is disabled, since the same button supplies both colours.
    const QColor enabled = face(run);
    run->setEnabled(false);
    plain->setEnabled(false);
    const QColor disabled = face(run);
    // Far from the blue or red of the enabled face, and the same grey as any disabled button.
    const auto distance = [](const QColor& a, const QColor& b) {
        // Adds up the differences of the three channels, from 0 for equal colours to 765 for black
        // and white. From the start button's #0078d7 to a grey such as #2d2d2d it is 45 + 75 + 170
        // = 290, well above the 150 asked for below.
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
    };
    QVERIFY2(distance(enabled, disabled) >= 150, qPrintable(enabled.name() + QStringLiteral(" / ") + disabled.name()));
    QCOMPARE(disabled, face(plain));
    // Saturation runs from 0 to 255, and a pure grey has 0. The limit rules out a face that is
    // merely a darker blue or red.
    QVERIFY2(disabled.hsvSaturation() < 30, qPrintable(disabled.name()));
    QCOMPARE(text_colour(run), text_colour(plain));
    app->setStyleSheet(QString());
}

void TestTheme::icon_candidates_in_order() {
    const QStringList candidates = ui::icon_candidates(QStringLiteral("/opt/ordivane/bin"));
    // The program's own folder comes before the working directory, and app/resources before
    // resources in both. The relative entries depend on where the program was started.
    const QStringList expected{"/opt/ordivane/bin/app/resources/icon.png", "/opt/ordivane/bin/resources/icon.png",
                               "app/resources/icon.png", "resources/icon.png", "icon.png"};
    QCOMPARE(candidates, expected);
}

void TestTheme::application_icon_data() {
    QTest::addColumn<QString>("valid_at");   // relative path of a real PNG, or empty
    QTest::addColumn<QString>("invalid_at"); // relative path of a file that is no image, or empty
    QTest::addColumn<bool>("set");
    // The lines expected on the output stream, in order. "<program>" stands for the sandbox's
    // program folder, and a star at the end for a reason of any wording that must not be empty.
    QTest::addColumn<QStringList>("output");
    const QString none = QStringLiteral("⚠️ No icon file found, using default");
    QTest::newRow("nothing anywhere") << QString() << QString() << false << QStringList{none};
    // The relative candidates are looked up from the sandbox's work folder, so work/icon.png is
    // found and reported as plain icon.png.
    QTest::newRow("only icon.png") << "work/icon.png" << QString() << true
                                   << QStringList{"✅ Application icon set: icon.png"};
    QTest::newRow("program folder wins") << "program/app/resources/icon.png" << QString() << true
                                         << QStringList{"✅ Application icon set: <program>/app/resources/icon.png"};
    // resources/icon.png stands before icon.png in the list, so the broken file is tried and
    // reported first, and the search goes on to the good one.
    QTest::newRow("broken file is skipped")
        << "work/icon.png"
        << "work/resources/icon.png" << true
        << QStringList{"⚠️ Failed to load icon from resources/icon.png: *", "✅ Application icon set: icon.png"};
    QTest::newRow("only a broken file") << QString() << "work/icon.png" << false
                                        << QStringList{"⚠️ Failed to load icon from icon.png: *", none};
}

void TestTheme::application_icon() {
    QFETCH(QString, valid_at);
    QFETCH(QString, invalid_at);
    QFETCH(bool, set);
    QFETCH(QStringList, output);
    test::TestSandbox sandbox;
    const QString program = sandbox.make_dir(QStringLiteral("program"));
    if (!valid_at.isEmpty()) {
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(Qt::blue);
        // QImage::save creates no folders, so the path has to exist first.
        QDir().mkpath(QFileInfo(sandbox.path(valid_at)).absolutePath());
        QVERIFY(image.save(sandbox.path(valid_at), "PNG"));
    }
    if (!invalid_at.isEmpty()) {
        sandbox.write_file(invalid_at, "this is not a picture");
    }
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    // Clears the icon an earlier row may have left on the shared application; otherwise the check
    // for a null icon would see the old one.
    app->setWindowIcon(QIcon());

    std::ostringstream out;
    QCOMPARE(ui::set_application_icon(*app, ui::icon_candidates(program), out), set);
    QCOMPARE(!QApplication::windowIcon().isNull(), set);

    const QStringList lines = QString::fromStdString(out.str()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Settles the number of lines first, because the loop uses the same index for both lists.
    QCOMPARE(lines.size(), output.size());
    for (int i = 0; i < lines.size(); ++i) {
        QString expected = output[i];
        expected.replace(QStringLiteral("<program>"), program);
        if (expected.endsWith(QLatin1Char('*'))) {
            expected.chop(1);
            // The size check makes sure that at least one character follows in the place of the
            // star.
            QVERIFY2(lines[i].startsWith(expected) && lines[i].size() > expected.size(), qPrintable(lines[i]));
        } else {
            QCOMPARE(lines[i], expected);
        }
    }
}

void TestTheme::installed_icon_follows_the_candidates() {
    const QString installed = QStringLiteral("/usr/share/icons/hicolor/256x256/apps/com.quorvel.ordivane.png");
    // The path starts from the parent of the program's folder: /usr/bin leads to /usr/share/icons,
    // and prefix/bin in the sandbox below leads to prefix/share/icons.
    QCOMPARE(ui::installed_icon_path(QStringLiteral("/usr/bin")), installed);
    // The installed icon is added at the end of the plain candidates, so it is used only when none
    // of them can be loaded.
    QCOMPARE(ui::application_icon_candidates(QStringLiteral("/usr/bin")),
             ui::icon_candidates(QStringLiteral("/usr/bin")) << installed);

    // An installed layout: the program in prefix/bin, the icon in the prefix's hicolor theme.
    test::TestSandbox sandbox;
    const QString program = sandbox.make_dir(QStringLiteral("prefix/bin"));
    const QString icon =
        sandbox.path(QStringLiteral("prefix/share/icons/hicolor/256x256/apps/com.quorvel.ordivane.png"));
    QDir().mkpath(QFileInfo(icon).absolutePath());
    QImage image(256, 256, QImage::Format_ARGB32);
    image.fill(Qt::green);
    QVERIFY(image.save(icon, "PNG"));
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    app->setWindowIcon(QIcon());
    std::ostringstream out;
    QVERIFY(ui::set_application_icon(*app, ui::application_icon_candidates(program), out));
    QCOMPARE(QString::fromStdString(out.str()), QStringLiteral("✅ Application icon set: %1\n").arg(icon));
    // Proves that the picture itself was loaded and not just its path accepted: the middle of the
    // icon, scaled from 256 to 32 pixels, must have the green painted above.
    QCOMPARE(QApplication::windowIcon().pixmap(32, 32).toImage().pixelColor(16, 16), QColor(Qt::green));

    // A copy beside the program (the build tree's) comes first.
    const QString beside = sandbox.path(QStringLiteral("prefix/bin/app/resources/icon.png"));
    QDir().mkpath(QFileInfo(beside).absolutePath());
    QVERIFY(image.save(beside, "PNG"));
    std::ostringstream again;
    // Both files now exist and hold the same green picture, so the path in the message, and not a
    // pixel, tells which one was used. A second stream keeps the first run's line out of the
    // comparison.
    QVERIFY(ui::set_application_icon(*app, ui::application_icon_candidates(program), again));
    QCOMPARE(QString::fromStdString(again.str()), QStringLiteral("✅ Application icon set: %1\n").arg(beside));
}

void TestTheme::committed_icon_sizes_data() {
    QTest::addColumn<int>("size");
    for (const int size : {16, 32, 48, 64, 128, 256}) {
        QTest::newRow(qPrintable(QString::number(size))) << size;
    }
}

void TestTheme::committed_icon_sizes() {
    QFETCH(int, size);
    // arg() fills in both places of %1, so for size 48 the file is 48x48/com.quorvel.ordivane.png
    // in the icons folder, reached by a path relative to the test fixtures.
    const QString path = QDir(test::fixture_path(QStringLiteral("../../resources/icons")))
                             .filePath(QStringLiteral("%1x%1/com.quorvel.ordivane.png").arg(size));
    QImage image(path);
    QVERIFY2(!image.isNull(), qPrintable(path));
    QCOMPARE(image.size(), QSize(size, size));
    // Gives every picture the same pixel layout with plain colour values, whatever format the PNG
    // was loaded in, so the colour limits below hold for all sizes.
    image = image.convertToFormat(QImage::Format_ARGB32);
    // Drawn on a transparent ground, in the theme's accent blue.
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(image.pixel(size - 1, 0)), 0);
    int accent = 0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const QRgb p = image.pixel(x, y);
            // Counts pixels that are nearly opaque and close to the accent (0, 120, 215). The
            // ranges leave room for shading, and each hit adds 1 because the condition is a bool.
            accent += qAlpha(p) > 200 && qRed(p) < 30 && qGreen(p) > 100 && qGreen(p) < 170 && qBlue(p) > 200;
        }
    }
    // More than a sixth of the area has to be accent blue. At size 16, 256 / 6 gives 42 in whole
    // numbers, so at least 43 pixels are needed; at size 256 the count must pass 10922.
    QVERIFY2(accent > size * size / 6, qPrintable(QString::number(accent)));
}

// Creates the QApplication that the tests fetch through QCoreApplication::instance(); widgets,
// palettes and window icons need it, so the variant without a GUI would not do here.
QTEST_MAIN(TestTheme)
#include "tst_theme.moc"
