// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/ui/window/logs_tab.h"

#include "app/core/common/logger.h"
#include "app/ui/common/theme.h"
#include "app/ui/window/tab_helpers.h"

#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

namespace ordivane::ui {

using tab::group_layout;
using tab::named;

// Shows the session's log lines in a read-only text view and bounds what the view holds. Each
// appended line becomes a text block; past LOG_VIEW_LIMIT the oldest blocks are cut, and a note
// takes block 0 to say so. The flag note_shown_ has to match what block 0 holds, since append_line
// counts and cuts by it.
LogsTab::LogsTab(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("logs_tab"));
    auto* layout = new QVBoxLayout(this);

    auto* group = new QGroupBox(tr("📜 Detailed Activity Logs"), this);
    auto* logs_layout = group_layout<QVBoxLayout>(group);
    log_text_ = named(new QTextEdit(group), "log_text");
    log_text_->setReadOnly(true);
    log_text_->setFont(fixed_font(9));
    logs_layout->addWidget(log_text_);

    auto* row = new QHBoxLayout;
    auto* clear_button = named(new QPushButton(tr("&Clear Logs"), group), "clear_logs_btn");
    auto* export_button = named(new QPushButton(tr("💾 &Export Logs"), group), "export_logs_btn");
    row->addWidget(clear_button);
    row->addWidget(export_button);
    row->addStretch();
    logs_layout->addLayout(row);
    layout->addWidget(group);

    connect(clear_button, &QPushButton::clicked, this, &LogsTab::clear);
    connect(export_button, &QPushButton::clicked, this, &LogsTab::export_requested);
}

QString LogsTab::older_lines_note() {
    return tr("… older lines are no longer shown here; the log file keeps the full record: %1")
        .arg(QDir(get_log_dir()).filePath(log_file_name()));
}

void LogsTab::append_line(const QString& line) {
    log_text_->append(line);
    QTextDocument* document = log_text_->document();
    // Once shown, the note takes a block of its own that must not count as a log line.
    const int first_line = note_shown_ ? 1 : 0;
    if (document->blockCount() - first_line <= LOG_VIEW_LIMIT) {
        return;
    }
    if (!note_shown_) {
        QTextCursor top(document);
        top.movePosition(QTextCursor::Start);
        top.insertText(older_lines_note());
        top.insertBlock();
        note_shown_ = true;
    }
    // A session of many thousand files would otherwise hold every line in memory.
    while (document->blockCount() - 1 > LOG_VIEW_LIMIT) {
        // Block 0 is the note, so the oldest line is block 1. Selecting up to the start of the
        // next block takes the line break too; otherwise an empty block would stay and the count
        // would not fall.
        QTextCursor oldest(document->findBlockByNumber(1));
        oldest.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
        oldest.removeSelectedText();
    }
}

QString LogsTab::text() const {
    return log_text_->toPlainText();
}

void LogsTab::clear() {
    log_text_->clear();
    // The note went with the text, so block 0 is a log line again.
    note_shown_ = false;
}

} // namespace ordivane::ui
