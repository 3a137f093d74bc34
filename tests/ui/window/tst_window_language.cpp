// SPDX-License-Identifier: LicenseRef-Proprietary
// The window in German (in French with ORDIVANE_TEST_LANGUAGE=fr): every text it shows (labels,
// buttons, tool tips, tabs, group titles, headers, list and combo entries, menus, its dialogs
// and the tray menu) is a translation, never one of the English source texts of its .ts file.

#include "app/ui/common/translations.h"
#include "app/ui/tray/system_tray.h"
#include "app/ui/window/main_window.h"
#include "tests/support/scripted_tray.h"
#include "tests/support/window_fixture.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QXmlStreamReader>
#include <QtTest>

#include <functional>

using namespace ordivane;

namespace {

// An English source text of the translations file whose translation differs from it, as a
// pattern: the %1 and %n places stand for any text.
struct EnglishText {
    QString source;
    QRegularExpression pattern;
};

QList<EnglishText> english_texts(const QString& ts_path) {
    QFile file(ts_path);
    if (!file.open(QIODevice::ReadOnly)) {
        qFatal("cannot read %s", qPrintable(ts_path));
    }
    QList<EnglishText> texts;
    QXmlStreamReader xml(&file);
    QString source;
    QStringList translations;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("source")) {
            source = xml.readElementText();
        } else if (xml.isStartElement() && xml.name() == QLatin1String("translation")) {
            translations.clear();
            // An unfinished translation is not shown: the window shows the source text instead.
            if (!xml.attributes().value(QLatin1String("type")).isEmpty()) {
                translations << QString();
            } else {
                // Plain text, or <numerusform> children for plural forms.
                QString text;
                while (!(xml.isEndElement() && xml.name() == QLatin1String("translation")) && !xml.atEnd()) {
                    xml.readNext();
                    if (xml.isCharacters()) {
                        text += xml.text();
                    } else if (xml.isEndElement() && xml.name() == QLatin1String("numerusform")) {
                        translations << text.trimmed();
                        text.clear();
                    }
                }
                if (translations.isEmpty()) {
                    translations << text;
                }
                if (translations.contains(QString())) {
                    translations = {QString()};
                }
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("message")) {
            // A source of places and punctuation only ("%1: %2") says nothing in any language.
            const bool has_words = QString(source)
                                       .remove(QRegularExpression(QStringLiteral(R"(%(\d|n))")))
                                       .contains(QRegularExpression(QStringLiteral(R"(\p{L})")));
            if (has_words && !translations.isEmpty() && !translations.contains(source)) {
                QStringList pieces;
                for (const QString& piece : source.split(QRegularExpression(QStringLiteral(R"(%(\d|n))")))) {
                    pieces << QRegularExpression::escape(piece);
                }
                texts.append({source, QRegularExpression(QStringLiteral("\\A") + pieces.join(QStringLiteral(".*")) +
                                                             QStringLiteral("\\z"),
                                                         QRegularExpression::DotMatchesEverythingOption)});
            }
            translations.clear();
        }
    }
    if (xml.hasError()) {
        qFatal("%s: %s", qPrintable(ts_path), qPrintable(xml.errorString()));
    }
    return texts;
}

// Every text `root` shows to the user at this moment: its own and those of its visible
// descendants, each with where it was found.
struct ShownTexts {
    QList<std::pair<QString, QString>> found; // where, text

    void add(const QString& where, const QString& text) {
        if (!text.trimmed().isEmpty()) {
            found.append({where, text});
        }
    }
    void add_actions(const QString& where, const QList<QAction*>& actions) {
        for (QAction* action : actions) {
            add(where + QStringLiteral(" action"), action->text());
            add(where + QStringLiteral(" action tip"),
                action->toolTip() == action->text().remove(QLatin1Char('&')) ? QString() : action->toolTip());
            if (action->menu()) {
                add_actions(where + QStringLiteral(" > ") + action->text(), action->menu()->actions());
            }
        }
    }
    void add_widget(QWidget* widget) {
        const QString where =
            QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(' ') + widget->objectName();
        if (widget->isWindow()) {
            add(where + QStringLiteral(" title"), widget->windowTitle());
        }
        add(where + QStringLiteral(" tip"), widget->toolTip());
        add_actions(where, widget->actions());
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            add(where, label->text());
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            add(where, button->text());
        } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
            add(where, group->title());
        } else if (auto* line = qobject_cast<QLineEdit*>(widget)) {
            add(where + QStringLiteral(" placeholder"), line->placeholderText());
        } else if (auto* edit = qobject_cast<QTextEdit*>(widget)) {
            add(where, edit->toPlainText());
            add(where + QStringLiteral(" placeholder"), edit->placeholderText());
        } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            for (int i = 0; i < combo->count(); ++i) {
                add(where + QStringLiteral(" entry"), combo->itemText(i));
            }
        } else if (auto* tabs = qobject_cast<QTabWidget*>(widget)) {
            for (int i = 0; i < tabs->count(); ++i) {
                add(where + QStringLiteral(" tab"), tabs->tabText(i));
                add(where + QStringLiteral(" tab tip"), tabs->tabToolTip(i));
            }
        } else if (auto* view = qobject_cast<QAbstractItemView*>(widget); view && view->model()) {
            const QAbstractItemModel* model = view->model();
            for (int c = 0; c < model->columnCount(); ++c) {
                add(where + QStringLiteral(" header"), model->headerData(c, Qt::Horizontal).toString());
                for (int r = 0; r < model->rowCount(); ++r) {
                    add(where + QStringLiteral(" cell"), model->index(r, c).data().toString());
                }
            }
        }
        if (auto* spin = qobject_cast<QSpinBox*>(widget)) {
            add(where + QStringLiteral(" suffix"), spin->suffix());
            add(where + QStringLiteral(" prefix"), spin->prefix());
            add(where + QStringLiteral(" special value"), spin->specialValueText());
        }
    }
    void add_visible(QWidget* root) {
        add_widget(root);
        for (QWidget* widget : root->findChildren<QWidget*>()) {
            if (widget->isVisibleTo(root)) {
                add_widget(widget);
            }
        }
    }
    // `root` with each page of each of its tab widgets shown in turn.
    void add_every_page(QWidget* root) {
        add_visible(root);
        for (QTabWidget* tabs : root->findChildren<QTabWidget*>()) {
            for (int i = 0; i < tabs->count(); ++i) {
                reveal(tabs);
                tabs->setCurrentIndex(i);
                add_visible(root);
            }
        }
    }
    // Selects the pages of the tab widgets that hold `widget`.
    static void reveal(QWidget* widget) {
        for (QWidget* child = widget; child && child->parentWidget(); child = child->parentWidget()) {
            auto* stack = qobject_cast<QStackedWidget*>(child->parentWidget());
            if (stack && qobject_cast<QTabWidget*>(stack->parentWidget())) {
                qobject_cast<QTabWidget*>(stack->parentWidget())->setCurrentWidget(child);
            }
        }
    }
};

QStringList english_among(const ShownTexts& shown, const QList<EnglishText>& english) {
    QStringList untranslated;
    QSet<QString> seen;
    for (const auto& [where, text] : shown.found) {
        if (seen.contains(where + text)) {
            continue;
        }
        seen.insert(where + text);
        for (const EnglishText& e : english) {
            if (e.pattern.match(text).hasMatch()) {
                untranslated << QStringLiteral("%1: \"%2\" (source \"%3\")").arg(where, text, e.source);
                break;
            }
        }
    }
    return untranslated;
}

// Runs `look` on the next modal dialog as soon as its own event loop runs, then closes it.
void when_dialog_shows(const std::function<void(QDialog*)>& look) {
    QTimer::singleShot(0, [look] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            qWarning("no modal dialog showed");
            return;
        }
        look(dialog);
        dialog->reject();
    });
}

// The language a run of this test looks at, and a few of its texts that show it is in use.
struct Language {
    QString code;
    QLocale locale; // a country other than the language's first: the language alone finds the file
    QString dashboard_tab;
    QString add_rule;
    QStringList dialog_titles;
};

Language language_under_test() {
    if (qEnvironmentVariable("ORDIVANE_TEST_LANGUAGE") == QLatin1String("fr")) {
        return {QStringLiteral("fr"),
                QLocale(QLocale::French, QLocale::Canada),
                QStringLiteral("🏠 Tableau de bord"),
                QStringLiteral("Ajouter une règle"),
                {QStringLiteral("Historique des opérations et annulation"), QStringLiteral("Gestionnaire de règles"),
                 QStringLiteral("Nouvelle règle")}};
    }
    return {QStringLiteral("de"),
            QLocale(QLocale::German, QLocale::Austria),
            QStringLiteral("🏠 Übersicht"),
            QStringLiteral("Regel hinzufügen"),
            {QStringLiteral("Vorgangsverlauf & Rückgängig"), QStringLiteral("Regelverwaltung"),
             QStringLiteral("Neue Regel")}};
}

} // namespace

class TestWindowLanguage final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void english_is_the_source_language();
    void window_shows_no_english_text();

private:
    Language language_ = language_under_test();
    QList<EnglishText> english_;
};

void TestWindowLanguage::initTestCase() {
    english_ = english_texts(
        QDir(QStringLiteral(ORDIVANE_TS_DIR)).filePath(QStringLiteral("ordivane_%1.ts").arg(language_.code)));
    // A few hundred texts: a file that lost its messages would let everything pass.
    QVERIFY2(english_.size() > 300, qPrintable(QString::number(english_.size())));
}

void TestWindowLanguage::english_is_the_source_language() {
    // English needs no translation file: the window keeps its source texts.
    const QStringList folders{QStringLiteral(ORDIVANE_TRANSLATIONS_DIR)};
    QCOMPARE(ui::install_translations(QLocale(QLocale::English, QLocale::UnitedKingdom), folders), QString());
    QCOMPARE(ui::install_translations(QLocale(QLocale::C), folders), QString());
    QCOMPARE(QCoreApplication::translate("ordivane::ui::MainWindow", "Ready"), QStringLiteral("Ready"));
}

void TestWindowLanguage::window_shows_no_english_text() {
    const QString loaded = ui::install_translations(
        language_.locale, {QStringLiteral("/nonexistent"), QStringLiteral(ORDIVANE_TRANSLATIONS_DIR)});
    QCOMPARE(QFileInfo(loaded).fileName(), QStringLiteral("ordivane_%1.qm").arg(language_.code));
    // Numbers and dates follow the same locale, as they do on that desktop.
    QLocale::setDefault(language_.locale);

    test::ScriptedTray tray(true);
    ui::WindowEnvironment environment;
    environment.tray_platform = &tray;
    test::WindowFixture f(std::move(environment));
    // The charts tab is part of the window once Visual Analytics is on.
    f.child<QCheckBox>("visual_analytics_check")->setChecked(true);
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));

    ShownTexts shown;
    shown.add_every_page(f.window.get());
    const auto* tabs = f.child<QTabWidget>("tabs");
    QCOMPARE(tabs->tabText(ui::MainWindow::DASHBOARD_TAB), language_.dashboard_tab);

    const QList<ui::SystemTrayManager*> managers = qApp->findChildren<ui::SystemTrayManager*>();
    QCOMPARE(managers.size(), 1);
    shown.add_actions(QStringLiteral("tray menu"), managers.first()->menu()->actions());
    shown.add(QStringLiteral("tray tip"), managers.first()->tray_icon()->toolTip());

    QStringList dialog_titles;
    when_dialog_shows([&](QDialog* history) {
        dialog_titles << history->windowTitle();
        shown.add_every_page(history);
    });
    f.window->show_history();
    when_dialog_shows([&](QDialog* manager) {
        dialog_titles << manager->windowTitle();
        shown.add_every_page(manager);
        // The editor of a new rule, from the manager's add button.
        for (QPushButton* button : manager->findChildren<QPushButton*>()) {
            if (button->accessibleName() == language_.add_rule) {
                when_dialog_shows([&](QDialog* editor) {
                    dialog_titles << editor->windowTitle();
                    shown.add_every_page(editor);
                });
                button->click();
            }
        }
    });
    f.window->manage_rules();
    QCOMPARE(dialog_titles, language_.dialog_titles);

    // Enough texts were looked at for the check to mean something.
    QVERIFY2(shown.found.size() > 200, qPrintable(QString::number(shown.found.size())));
    const QStringList untranslated = english_among(shown, english_);
    QVERIFY2(untranslated.isEmpty(), qPrintable(untranslated.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestWindowLanguage)
#include "tst_window_language.moc"
