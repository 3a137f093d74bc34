// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// The dialog seam: every message box, file dialog and input dialog of the window and its
// dialogs goes through a DialogService. The application passes QtDialogService; widget tests
// pass a scripted service that answers from a queue and records what was asked.

#include <QList>
#include <QMessageBox>
#include <QPixmap>
#include <QString>

#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QDialog;
class QWidget;

namespace ordivane::ui {

struct MessageBoxRequest {
    QMessageBox::Icon icon = QMessageBox::Information;
    QString title;
    QString text;
    Qt::TextFormat text_format = Qt::AutoText;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::StandardButton default_button = QMessageBox::NoButton;
    // Extra buttons with their own texts ("Open Output Folder"), added after the standard ones.
    QList<std::pair<QString, QMessageBox::ButtonRole>> custom_buttons;
    QPixmap icon_pixmap;    // replaces the standard icon when not null (About box)
    QString check_box_text; // a check box under the text ("Do not ask again"); none when empty
};

struct MessageAnswer {
    QMessageBox::StandardButton button = QMessageBox::NoButton;
    QString custom_button; // text of the custom button clicked, else empty
    bool check_box_checked = false;
};

// A message box shown without a loop of its own (the "please wait" kind), closed by its owner.
// The user can always close it too (Escape or the window's close button), so a wait that goes
// wrong never holds the application behind it; the owner hears of that through on_dismissed.
class BusyBox {
public:
    virtual ~BusyBox() = default;
    // Closes the box; a second call does nothing.
    virtual void close() = 0;
    // `handler` runs once if the user closes the box before its owner does.
    void on_dismissed(std::function<void()> handler) { dismissed_ = std::move(handler); }

protected:
    // The user closed the box.
    void dismissed() {
        if (std::function<void()> handler = std::exchange(dismissed_, {})) {
            handler();
        }
    }

private:
    std::function<void()> dismissed_;
};

class DialogService {
public:
    virtual ~DialogService() = default;

    // Shows a button-less box and returns at once after it has been painted.
    virtual std::unique_ptr<BusyBox> show_busy_box(QWidget* parent, const QString& title, const QString& text);
    // Opens an address in the default web browser; answers whether the browser could be asked.
    virtual bool open_url(const QUrl& url);
    // Runs one of the application's own dialogs modally; answers its result (QDialog::DialogCode).
    virtual int exec_dialog(QDialog& dialog);

    virtual MessageAnswer show_message(QWidget* parent, const MessageBoxRequest& request) = 0;
    // Each answers an empty text when cancelled.
    virtual QString get_existing_directory(QWidget* parent, const QString& caption, const QString& dir) = 0;
    virtual QString get_save_file_name(QWidget* parent, const QString& caption, const QString& dir,
                                       const QString& filter) = 0;
    virtual QString get_open_file_name(QWidget* parent, const QString& caption, const QString& dir,
                                       const QString& filter) = 0;
    // std::nullopt when cancelled.
    virtual std::optional<int> get_int(QWidget* parent, const QString& title, const QString& label, int value,
                                       int minimum, int maximum, int step) = 0;

    // Shorthands for the usual boxes.
    void information(QWidget* parent, const QString& title, const QString& text);
    void warning(QWidget* parent, const QString& title, const QString& text);
    void critical(QWidget* parent, const QString& title, const QString& text);
    // A Yes/No question; answers true for Yes.
    bool ask_yes_no(QWidget* parent, const QString& title, const QString& text,
                    QMessageBox::StandardButton default_button = QMessageBox::No);
};

class QtDialogService final : public DialogService {
public:
    MessageAnswer show_message(QWidget* parent, const MessageBoxRequest& request) override;
    QString get_existing_directory(QWidget* parent, const QString& caption, const QString& dir) override;
    QString get_save_file_name(QWidget* parent, const QString& caption, const QString& dir,
                               const QString& filter) override;
    QString get_open_file_name(QWidget* parent, const QString& caption, const QString& dir,
                               const QString& filter) override;
    std::optional<int> get_int(QWidget* parent, const QString& title, const QString& label, int value, int minimum,
                               int maximum, int step) override;
};

} // namespace ordivane::ui
