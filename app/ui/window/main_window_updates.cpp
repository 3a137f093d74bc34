// SPDX-License-Identifier: LicenseRef-Proprietary
// The update checks (background and manual), their result dialogs and the About box.

#include "app/ui/window/main_window.h"

#include "app/core/common/logger.h"
#include "app/ui/common/dialog_service.h"
#include "app/version.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QPointer>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>

namespace ordivane::ui {

namespace {

// Counts Unicode characters of the Markdown source. The three dots come on top, so shortened notes
// have 303.
constexpr int NOTES_LIMIT = 300;
// Milliseconds between closing the busy box and opening the result dialog. The timer also lets the
// signal handler return before a dialog blocks.
constexpr int RESULT_DELAY_MS = 50;

// Versions come from the network: show them as text, never as markup.
QString as_rich_text(const QString& plain) {
    // Escaping has to come first: done after the line breaks were inserted, it would turn each
    // <br> into visible text.
    QString escaped = plain.toHtmlEscaped();
    // Windows line ends are folded first, so "a\r\nb" becomes "a<br>b" with no stray carriage
    // return left.
    escaped.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    escaped.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return escaped;
}

} // namespace

// Release notes are written in Markdown: rendered here, with any HTML inside them taken as
// text (the notes come from the network, so they never reach the box as markup of their own).
QString release_notes_html(const QString& markdown) {
    // Qt parses the Markdown and writes a whole HTML page. The steps below cut out what stands
    // between the opening and closing body tags.
    QTextDocument document;
    document.setMarkdown(markdown, QTextDocument::MarkdownFeatures(QTextDocument::MarkdownDialectGitHub |
                                                                   QTextDocument::MarkdownNoHTML));
    const QString html = document.toHtml();
    // Only the body's content: the box's own text holds the rest of the page.
    const qsizetype body = html.indexOf(QStringLiteral("<body"));
    // The search for '>' starts at the tag, so attributes that Qt writes into it are skipped as
    // well.
    const qsizetype start = body < 0 ? -1 : html.indexOf(QLatin1Char('>'), body);
    const qsizetype end = html.lastIndexOf(QStringLiteral("</body>"));
    // A missing closing tag gives end = -1, which is below any valid start, so this one test
    // covers both tags. The notes are then shown as escaped plain text instead of being lost.
    if (start < 0 || end < start) {
        return as_rich_text(markdown);
    }
    // For "<body>ab</body>", start is 5 and end is 8, so mid(6, 2) yields "ab".
    return html.mid(start + 1, end - start - 1).trimmed();
}

namespace {} // namespace

QString shortened_release_notes(const QString& notes) {
    // Counted in characters, not UTF-16 units, so a pair is never cut in half.
    const QList<uint> characters = notes.toUcs4();
    // Exactly 300 characters pass unchanged; 301 are cut to the first 300 plus the dots.
    if (characters.size() <= NOTES_LIMIT) {
        return notes;
    }
    const QList<uint> head = characters.mid(0, NOTES_LIMIT);
    // uint and char32_t are both 32 bits wide here, so the cast only changes the pointer type. The
    // length is passed because the list has no terminating zero.
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(head.constData()), head.size()) + QStringLiteral("...");
}

// A check thread is never destroyed while it runs, also when the window goes without its close
// flow: the keeper stops it (ending a request under way) and waits for it.
void MainWindow::keep_update_thread(UpdateCheckThread* thread) {
    update_threads_.keep(thread, [thread] {
        thread->stop();
        thread->quit();
    });
}

// The silent check: the user sees something only when an update is found. It shares update_thread_
// with the manual check, so that one check runs at a time, whichever kind was started first.
void MainWindow::check_for_updates_background() {
    if (closing_ || (update_thread_ && update_thread_->isRunning())) {
        return;
    }
    try {
        auto* thread = new UpdateCheckThread(false, environment_.make_update_checker, this);
        // Remembered and handed to the keeper before start(), so a running thread is already
        // covered by both.
        update_thread_ = thread;
        keep_update_thread(thread);
        connect(thread, &UpdateCheckThread::update_found, this, &MainWindow::on_update_found);
        // Nobody asked for this check, so a failure goes to the log and not to a dialog as in the
        // manual check.
        connect(thread, &UpdateCheckThread::check_failed, this,
                [](const QString& error) { app_logger().debug("Update check failed: {}", error.toStdString()); });
        connect(thread, &QThread::finished, this, [this, thread] {
            // The finished signal is delivered on the window's thread after the check has stopped
            // running. A new check may have started in between, and its pointer must not be
            // cleared.
            if (update_thread_ == thread) {
                update_thread_.clear();
            }
            update_threads_.release(thread);
        });
        thread->start();
    } catch (const std::exception& e) {
        app_logger().error("Failed to start update check: {}", e.what());
    }
}

// The check the user asked for: a busy box stays up while the thread works, and each outcome
// closes it before showing its own dialog. Unlike the background check, it reports "no update" and
// failures too.
void MainWindow::check_for_updates_manual() {
    if (closing_) {
        return;
    }
    // A background check under way counts as well. The user is told to wait instead of getting a
    // second thread.
    if (update_thread_ && update_thread_->isRunning()) {
        dialogs_.information(this, tr("Please Wait"), tr("Update check already in progress..."));
        return;
    }
    // Shared with the handlers below, which keep the box object alive after this method has
    // returned.
    const std::shared_ptr<BusyBox> checking =
        dialogs_.show_busy_box(this, tr("Checking for Updates"), tr("Checking for updates...\n\nPlease wait."));
    try {
        auto* thread = new UpdateCheckThread(true, environment_.make_update_checker, this);
        update_thread_ = thread;
        keep_update_thread(thread);
        // Closing the box gives the check up: its request is abandoned and nothing more is shown.
        checking->on_dismissed([guard = QPointer<UpdateCheckThread>(thread)] {
            app_logger().info("Update check cancelled");
            // The guard turns null when the thread is destroyed, so a late dismissal does not
            // touch a deleted object.
            if (guard) {
                guard->stop();
                guard->quit();
            }
        });
        connect(thread, &UpdateCheckThread::update_found, this, [this, checking](const UpdateInfo& info) {
            checking->close();
            // info is captured by value, because the signal's reference no longer holds when the
            // timer fires.
            QTimer::singleShot(RESULT_DELAY_MS, this, [this, info] { on_update_found(info); });
        });
        connect(thread, &UpdateCheckThread::no_update, this, [this, checking] {
            checking->close();
            QTimer::singleShot(RESULT_DELAY_MS, this, &MainWindow::on_no_update_available);
        });
        connect(thread, &UpdateCheckThread::check_failed, this, [this, checking](const QString& error) {
            checking->close();
            QTimer::singleShot(RESULT_DELAY_MS, this, [this, error] {
                dialogs_.warning(this, tr("Update Check Failed"), tr("Could not check for updates:\n\n%1").arg(error));
            });
        });
        connect(thread, &QThread::finished, this, [this, thread, checking] {
            // Covers a check that ends without any result signal, for example after a stop; the
            // box would otherwise stay open. After a normal result it is a second close.
            checking->close();
            if (update_thread_ == thread) {
                update_thread_.clear();
            }
            update_threads_.release(thread);
        });
        thread->start();
    } catch (const std::exception& e) {
        // If setup throws, no finished signal can be counted on to close the box, so it is closed
        // here before the error dialog opens.
        checking->close();
        app_logger().error("Failed to check for updates: {}", e.what());
        dialogs_.critical(this, tr("Error"),
                          tr("Failed to check for updates:\n\n%1").arg(QString::fromStdString(e.what())));
    }
}

// Both checks end here when an update exists. The dialog blocks until answered, and the address is
// opened only after Download Update was chosen.
void MainWindow::on_update_found(const UpdateInfo& info) {
    MessageBoxRequest request;
    request.icon = QMessageBox::Information;
    request.title = tr("Update Available");
    request.text_format = Qt::RichText;
    // The notes are shortened as Markdown and rendered afterwards, so the cut cannot split an HTML
    // tag. The three values go into one arg() call, which replaces all markers in a single pass: a
    // "%3" inside a version string stays as it is.
    request.text = tr("<h3>A new version is available!</h3>"
                      "<table>"
                      "<tr><td><b>Current Version:</b></td><td>%1</td></tr>"
                      "<tr><td><b>Latest Version:</b></td><td>%2</td></tr>"
                      "</table>"
                      "<h4>What's New:</h4>"
                      "%3"
                      "<p>Would you like to download the update?</p>")
                       .arg(as_rich_text(info.current_version), as_rich_text(info.latest_version),
                            release_notes_html(shortened_release_notes(info.release_notes)));
    request.buttons = QMessageBox::NoButton;
    request.custom_buttons = {{tr("Download Update"), QMessageBox::AcceptRole}, {tr("Later"), QMessageBox::RejectRole}};
    // The choice is recognised by its label, so this text must stay identical to the one in
    // custom_buttons. Later and any other answer leave without opening anything.
    if (dialogs_.show_message(this, request).custom_button != tr("Download Update")) {
        return;
    }
    const QUrl url(info.download_url);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        app_logger().warn("Refused to open download address: {}", info.download_url.toStdString());
        dialogs_.warning(this, tr("Download Not Opened"),
                         tr("The release names a download address that is not a web address, so it "
                            "was not opened:\n%1")
                             .arg(info.download_url));
        return;
    }
    // On failure the message includes the address, so the user can still open it by hand.
    if (!dialogs_.open_url(url)) {
        app_logger().warn("Could not open the download address: {}", info.download_url.toStdString());
        dialogs_.warning(this, tr("Download Not Opened"),
                         tr("The web browser could not be started to open the download:\n%1\n\n"
                            "Open this address in a browser yourself.")
                             .arg(info.download_url));
        return;
    }
    dialogs_.information(this, tr("Download Started"),
                         tr("The download page has been opened in your browser.\n\nAfter downloading:\n"
                            "1. Close this application\n2. Run the installer\n"
                            "3. Your settings will be preserved"));
}

void MainWindow::on_no_update_available() {
    dialogs_.information(
        this, tr("No Updates Available"),
        tr("You are running the latest version!\n\nCurrent Version: %1").arg(QString::fromUtf8(version::APP_VERSION)));
}

void MainWindow::show_about() {
    MessageBoxRequest request;
    request.icon = QMessageBox::NoIcon;
    request.title = tr("About %1").arg(QString::fromUtf8(version::APP_NAME));
    request.text_format = Qt::RichText;
    QString features;
    for (const char* feature : {QT_TR_NOOP("Automatic file organization"), QT_TR_NOOP("Visual analytics dashboard"),
                                QT_TR_NOOP("Batch and continuous monitoring"),
                                QT_TR_NOOP("History with undo capability"), QT_TR_NOOP("Custom organization rules"),
                                QT_TR_NOOP("Desktop notifications"), QT_TR_NOOP("System tray integration")}) {
        // QT_TR_NOOP only marks the literals for the translation files; the lookup happens in this
        // tr() call. Both are needed for a translated list.
        features += QStringLiteral("<li>%1</li>").arg(tr(feature));
    }
    request.text =
        tr("<h2>%1</h2>"
           "<p><b>Version:</b> %2</p>"
           "<p><b>Author:</b> %3</p>"
           "<p>%4</p>"
           "<h3>Features:</h3>"
           "<ul>%5</ul>"
           "<p><small>Built with Qt %6</small></p>")
            .arg(QString::fromUtf8(version::APP_NAME), QString::fromUtf8(version::APP_VERSION),
                 QString::fromUtf8(version::APP_AUTHOR).toHtmlEscaped(),
                 QString::fromUtf8(version::APP_COPYRIGHT).toHtmlEscaped(), features, QString::fromLatin1(qVersion()));
    // The installed icon from the desktop's icon theme, else the one the application found at
    // start-up; never a file looked up from the working directory.
    const QIcon icon = QIcon::fromTheme(QStringLiteral("com.quorvel.ordivane"), QApplication::windowIcon());
    // With no icon from the theme or the application, icon_pixmap stays unset.
    if (!icon.isNull()) {
        request.icon_pixmap = icon.pixmap(64, 64);
    }
    request.buttons = QMessageBox::NoButton;
    request.custom_buttons = {{tr("Check for Updates"), QMessageBox::ActionRole},
                              {tr("Close"), QMessageBox::RejectRole}};
    if (dialogs_.show_message(this, request).custom_button == tr("Check for Updates")) {
        // Only once the About box has gone.
        QTimer::singleShot(0, this, &MainWindow::check_for_updates_manual);
    }
}

} // namespace ordivane::ui
