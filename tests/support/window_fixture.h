// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// One main window in its own sandbox, with scripted dialogs and the log captured from before it
// is built. For tests linked against the window component. Members go in reverse order of
// destruction: the window first, the sandbox last.

#include "app/ui/window/main_window.h"
#include "tests/support/log_capture.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/test_sandbox.h"

#include <QListWidget>
#include <QPushButton>
#include <QTextEdit>

#include <functional>
#include <memory>

namespace ordivane::test {

// A settings file's text with the window's saved frame blanked: it depends on the screen.
inline QByteArray without_frame(QByteArray text) {
    const QByteArray key = "\"window_geometry\": \"";
    const qsizetype start = text.indexOf(key);
    if (start >= 0) {
        const qsizetype value = start + key.size();
        text.remove(value, text.indexOf('"', value) - value);
    }
    return text;
}

struct WindowFixture {
    TestSandbox sandbox;
    ScriptedDialogs dialogs;
    LogCapture log;
    std::unique_ptr<ui::MainWindow> window;

    // `prepare` runs in the sandbox before the window is built (to lay down files it reads).
    explicit WindowFixture(ui::WindowEnvironment environment = {},
                           const std::function<void(const TestSandbox&)>& prepare = {}) {
        if (prepare) {
            prepare(sandbox);
        }
        window = std::make_unique<ui::MainWindow>(dialogs, std::move(environment));
    }

    template <typename W> W* child(const char* name) const { return window->findChild<W*>(QString::fromLatin1(name)); }
    QPushButton* button(const QString& text) const {
        for (QPushButton* b : window->findChildren<QPushButton*>()) {
            // Found by what it shows: a mnemonic's "&" is not shown ("&&" shows one).
            QString shown = b->text();
            shown.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(QLatin1Char('&'));
            shown.replace(QStringLiteral("\x01"), QStringLiteral("&"));
            if (b->text() == text || shown == text) {
                return b;
            }
        }
        return nullptr;
    }
    // The Dashboard feed, newest first, each line as shown ("[HH:MM:SS] message").
    QStringList feed() const {
        QStringList lines;
        const auto* list = child<QListWidget>("activity_list");
        for (int i = 0; i < list->count(); ++i) {
            lines.append(list->item(i)->text());
        }
        return lines;
    }
    // The same without the "[HH:MM:SS] " prefix.
    QStringList feed_messages() const {
        QStringList messages;
        for (const QString& line : feed()) {
            messages.append(line.mid(11));
        }
        return messages;
    }
    // The Logs tab's view, line by line.
    QStringList log_view() const {
        const QString text = child<QTextEdit>("log_text")->toPlainText();
        return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
    }
};

} // namespace ordivane::test
