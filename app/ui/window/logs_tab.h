// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// The Logs tab: the session's feed lines, oldest first, with Clear and Export. The view keeps
// the newest LOG_VIEW_LIMIT lines; once it has let older ones go, its first line says so and
// names the log file.

#include <QString>
#include <QWidget>

class QTextEdit;

namespace ordivane::ui {

class LogsTab final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LogsTab)

public:
    static constexpr int LOG_VIEW_LIMIT = 10000;

    explicit LogsTab(QWidget* parent = nullptr);

    void append_line(const QString& line);
    // The view's text, lines ending in "\n" between them.
    QString text() const;

    // The first line of a view that has let older lines go.
    static QString older_lines_note();

Q_SIGNALS:
    void export_requested();

private:
    void clear();

    QTextEdit* log_text_ = nullptr;
    bool note_shown_ = false;
};

} // namespace ordivane::ui
