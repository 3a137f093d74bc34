// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// A DialogService for widget tests: answers from queues the test fills beforehand and records
// every request, so tests can assert exact titles and texts. With an empty queue a message box
// answers its default button (else Ok / NoButton), file dialogs answer "" (cancel), the
// input dialog answers "cancelled" and the application's own dialogs are rejected unshown.

#include "app/ui/common/dialog_service.h"

#include <QQueue>
#include <QStringList>

#include <functional>

namespace ordivane::test {

struct DialogRequest {
    enum class Kind { message, existing_directory, save_file, open_file, integer, busy, open_url, dialog };
    Kind kind = Kind::message;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title;
    QString text; // message text, or the file dialog's start folder / proposed name
    QString filter;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton default_button = QMessageBox::NoButton;
    QStringList custom_buttons;
    bool has_icon_pixmap = false;
    QSize icon_pixmap_size;
    QString check_box_text;
    int value = 0, minimum = 0, maximum = 0;
};

class ScriptedDialogs final : public ui::DialogService {
public:
    void answer_message(QMessageBox::StandardButton button) { messages_.enqueue({button, {}}); }
    void answer_custom(const QString& custom_button, bool check_box = false) {
        messages_.enqueue({QMessageBox::NoButton, custom_button, check_box});
    }
    void answer_path(const QString& path) { paths_.enqueue(path); }
    void answer_int(std::optional<int> value) { ints_.enqueue(value); }
    // Acts on the next dialog of the application's own as the user would (it is not shown) and
    // answers its result, e.g. after clicking one of its buttons: `return dialog.result();`.
    void answer_dialog(std::function<int(QDialog&)> act) { dialogs_.enqueue(std::move(act)); }

    const QList<DialogRequest>& requests() const { return requests_; }
    // Busy boxes shown so far that are still open.
    int open_busy_boxes() const { return *open_busy_; }
    // Closes every open busy box as the user would (Escape or the window's close button).
    void dismiss_busy_boxes();
    // Addresses handed to the browser.
    const QList<QUrl>& opened_urls() const { return urls_; }
    // Whether open_url finds a browser to start (it does unless told otherwise).
    void set_browser_available(bool available) { browser_available_ = available; }
    QList<DialogRequest> messages() const;
    const DialogRequest& last() const { return requests_.constLast(); }
    void clear() { requests_.clear(); }

    ui::MessageAnswer show_message(QWidget* parent, const ui::MessageBoxRequest& request) override;
    QString get_existing_directory(QWidget* parent, const QString& caption, const QString& dir) override;
    QString get_save_file_name(QWidget* parent, const QString& caption, const QString& dir,
                               const QString& filter) override;
    QString get_open_file_name(QWidget* parent, const QString& caption, const QString& dir,
                               const QString& filter) override;
    std::optional<int> get_int(QWidget* parent, const QString& title, const QString& label, int value, int minimum,
                               int maximum, int step) override;
    std::unique_ptr<ui::BusyBox> show_busy_box(QWidget* parent, const QString& title, const QString& text) override;
    bool open_url(const QUrl& url) override;
    int exec_dialog(QDialog& dialog) override;

private:
    QString next_path();

    QQueue<ui::MessageAnswer> messages_;
    QQueue<QString> paths_;
    QQueue<std::optional<int>> ints_;
    QQueue<std::function<int(QDialog&)>> dialogs_;
    QList<DialogRequest> requests_;
    QList<QUrl> urls_;
    bool browser_available_ = true;
    std::shared_ptr<int> open_busy_ = std::make_shared<int>(0);
    std::shared_ptr<QList<ui::BusyBox*>> live_busy_ = std::make_shared<QList<ui::BusyBox*>>();
};

} // namespace ordivane::test
