// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/ui/common/dialog_service.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QPointer>
#include <QPushButton>

namespace ordivane::ui {

namespace {

// A button-less message box that still closes on Escape and on a close request: QMessageBox
// refuses both when it has no button to take them.
class ClosableMessageBox final : public QMessageBox {
public:
    // `on_user_close` runs at most once, from closeEvent, and only for a close that
    // close_by_owner() did not start.
    ClosableMessageBox(const QString& title, const QString& text, QWidget* parent, std::function<void()> on_user_close)
        : QMessageBox(QMessageBox::Information, title, text, QMessageBox::NoButton, parent),
          on_user_close_(std::move(on_user_close)) {
        setWindowFlag(Qt::WindowCloseButtonHint, true);
    }
    // The handler is dropped before closing, so closeEvent finds it empty and the owner is not
    // told of a dismissal it caused itself.
    void close_by_owner() {
        on_user_close_ = {};
        close();
    }

protected:
    // Goes to QDialog's handler, past QMessageBox's own, and then accepts the event whatever was
    // decided there, so the close goes through with any set of buttons.
    void closeEvent(QCloseEvent* event) override {
        QDialog::closeEvent(event);
        event->accept();
        // The member is emptied before the call, so a further close event finds nothing to run;
        // the local copy keeps the callable alive until it returns.
        if (std::function<void()> handler = std::exchange(on_user_close_, {})) {
            handler();
        }
    }
    // Escape becomes a close(), so it reaches the handler through closeEvent just as the window's
    // close button does.
    void keyPressEvent(QKeyEvent* event) override {
        if (event->matches(QKeySequence::Cancel)) {
            close();
            return;
        }
        QMessageBox::keyPressEvent(event);
    }

private:
    std::function<void()> on_user_close_;
};

// The user's ways out (Escape, the close button, Cancel) end in user_closed(), the owner's in
// close(). Whichever comes first clears box_, so the later one finds no box to take down.
class MessageBusyBox final : public BusyBox {
public:
    MessageBusyBox(QWidget* parent, const QString& title, const QString& text)
        : box_(new ClosableMessageBox(title, text, parent, [this] { user_closed(); })) {
        // Cancel gives the wait up, as Escape and the close button do.
        box_->setStandardButtons(QMessageBox::Cancel);
        QObject::connect(box_, &QMessageBox::buttonClicked, box_, [this] { user_closed(); });
        // Modality takes effect when a window is shown, so it has to be set before show().
        box_->setWindowModality(Qt::ApplicationModal);
        box_->show();
        QApplication::processEvents(); // paint it before the caller goes on
    }
    ~MessageBusyBox() override { close(); }

    void close() override {
        if (box_) {
            box_->close_by_owner();
            box_->hide();
            box_->deleteLater();
            // Cleared before events are processed: code run from there that calls close() again
            // finds no box.
            box_.clear();
            QApplication::processEvents();
        }
    }

private:
    // Takes the box down before telling the owner, who may answer by destroying this object: the
    // destructor's close() then has nothing to do. dismissed() must stay the last step, since
    // members may be gone after it.
    void user_closed() {
        if (box_) {
            box_->hide();
            // Deletion is deferred because this runs inside the box's own close event or click
            // signal, which still returns into the box.
            box_->deleteLater();
            box_.clear();
        }
        dismissed();
    }

    QPointer<ClosableMessageBox> box_; // the box may already be gone with its parent
};

} // namespace

// The caller owns the result, and letting go of it closes the box.
std::unique_ptr<BusyBox> DialogService::show_busy_box(QWidget* parent, const QString& title, const QString& text) {
    return std::make_unique<MessageBusyBox>(parent, title, text);
}

bool DialogService::open_url(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

int DialogService::exec_dialog(QDialog& dialog) {
    return dialog.exec();
}

void DialogService::information(QWidget* parent, const QString& title, const QString& text) {
    // The fields left out keep their defaults, which give a single OK button, so there is no
    // answer to pass on.
    show_message(parent, {QMessageBox::Information, title, text});
}

void DialogService::warning(QWidget* parent, const QString& title, const QString& text) {
    show_message(parent, {QMessageBox::Warning, title, text});
}

void DialogService::critical(QWidget* parent, const QString& title, const QString& text) {
    show_message(parent, {QMessageBox::Critical, title, text});
}

bool DialogService::ask_yes_no(QWidget* parent, const QString& title, const QString& text,
                               QMessageBox::StandardButton default_button) {
    MessageBoxRequest request{QMessageBox::Question, title, text};
    request.buttons = QMessageBox::Yes | QMessageBox::No;
    request.default_button = default_button;
    // Any answer other than Yes counts as a no, NoButton included.
    return show_message(parent, request).button == QMessageBox::Yes;
}

MessageAnswer QtDialogService::show_message(QWidget* parent, const MessageBoxRequest& request) {
    QMessageBox box(request.icon, request.title, request.text, request.buttons, parent);
    box.setTextFormat(request.text_format);
    if (request.default_button != QMessageBox::NoButton) {
        box.setDefaultButton(request.default_button);
    }
    // Clicks are matched by button pointer, and the text handed back is the request's own, so
    // callers can compare it with what they passed in.
    QList<std::pair<QAbstractButton*, QString>> custom;
    for (const auto& [text, role] : request.custom_buttons) {
        custom.append({box.addButton(text, role), text});
    }
    if (!request.icon_pixmap.isNull()) {
        box.setIconPixmap(request.icon_pixmap);
    }
    if (!request.check_box_text.isEmpty()) {
        box.setCheckBox(new QCheckBox(request.check_box_text, &box));
    }
    box.exec();
    MessageAnswer answer;
    // Read whichever button closed the box: a tick followed by Cancel still answers true, so
    // callers have to weigh it together with the button.
    answer.check_box_checked = box.checkBox() != nullptr && box.checkBox()->isChecked();
    QAbstractButton* clicked = box.clickedButton();
    for (const auto& [button, text] : custom) {
        if (button == clicked) {
            answer.custom_button = text;
            return answer;
        }
    }
    // Reached only when no custom button matched; after a custom one `button` stays NoButton.
    answer.button = box.standardButton(clicked);
    return answer;
}

QString QtDialogService::get_existing_directory(QWidget* parent, const QString& caption, const QString& dir) {
    return QFileDialog::getExistingDirectory(parent, caption, dir);
}

QString QtDialogService::get_save_file_name(QWidget* parent, const QString& caption, const QString& dir,
                                            const QString& filter) {
    return QFileDialog::getSaveFileName(parent, caption, dir, filter);
}

QString QtDialogService::get_open_file_name(QWidget* parent, const QString& caption, const QString& dir,
                                            const QString& filter) {
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

std::optional<int> QtDialogService::get_int(QWidget* parent, const QString& title, const QString& label, int value,
                                            int minimum, int maximum, int step) {
    bool ok = false;
    // On cancel getInt returns the starting `value`, which looks like a real choice; only `ok`
    // tells the two apart.
    const int chosen = QInputDialog::getInt(parent, title, label, value, minimum, maximum, step, &ok);
    return ok ? std::optional<int>(chosen) : std::nullopt;
}

} // namespace ordivane::ui
