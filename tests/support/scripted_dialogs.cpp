// SPDX-License-Identifier: LicenseRef-Proprietary
#include "tests/support/scripted_dialogs.h"

#include <QDialog>

namespace ordivane::test {

namespace {
// Stands in for real dialogs: each call that would open one appends a DialogRequest first and then
// returns a scripted or fallback answer, so the request is on record whatever the answer is. Busy
// boxes are the exception to the queues, as the caller gets a live object. These boxes share a
// counter of open boxes and a list of existing ones with the ScriptedDialogs that made them, and
// through that list a test can dismiss them later.
class CountedBusyBox final : public ui::BusyBox {
public:
    CountedBusyBox(std::shared_ptr<int> open, std::shared_ptr<QList<ui::BusyBox*>> live)
        : open_(std::move(open)), live_(std::move(live)) {
        ++*open_;
        live_->append(this);
    }
    ~CountedBusyBox() override {
        // The closed_ guard makes this harmless after an earlier close(): the count goes from 1 to
        // 0 once and stays there.
        close();
        live_->removeAll(this);
    }
    void close() override {
        if (!closed_) {
            closed_ = true;
            --*open_;
        }
    }
    void dismiss() {
        if (!closed_) {
            // Closing comes first, so whatever dismissed() runs already sees the lowered count.
            // Nothing may touch the box after dismissed(), which can destroy it.
            close();
            dismissed();
        }
    }

private:
    std::shared_ptr<int> open_;
    // A closed box stays listed until it is destroyed, so this list can be longer than the open
    // count.
    std::shared_ptr<QList<ui::BusyBox*>> live_;
    bool closed_ = false;
};
} // namespace

std::unique_ptr<ui::BusyBox> ScriptedDialogs::show_busy_box(QWidget*, const QString& title, const QString& text) {
    DialogRequest r;
    r.kind = DialogRequest::Kind::busy;
    r.title = title;
    r.text = text;
    requests_.append(r);
    return std::make_unique<CountedBusyBox>(open_busy_, live_busy_);
}

void ScriptedDialogs::dismiss_busy_boxes() {
    const QList<ui::BusyBox*> boxes = *live_busy_; // a handler may drop its box
    for (ui::BusyBox* box : boxes) {
        // If the first box's handler destroys the second, the copy still holds that dangling
        // pointer; checking the live list skips it before it is dereferenced.
        if (live_busy_->contains(box)) {
            static_cast<CountedBusyBox*>(box)->dismiss();
        }
    }
}

bool ScriptedDialogs::open_url(const QUrl& url) {
    DialogRequest r;
    r.kind = DialogRequest::Kind::open_url;
    r.text = url.toString();
    requests_.append(r);
    urls_.append(url);
    return browser_available_;
}

int ScriptedDialogs::exec_dialog(QDialog& dialog) {
    DialogRequest r;
    r.kind = DialogRequest::Kind::dialog;
    r.title = dialog.windowTitle();
    requests_.append(r);
    if (dialogs_.isEmpty()) {
        return QDialog::Rejected;
    }
    // The action leaves the queue before it runs, so a dialog opened from inside it takes the next
    // entry.
    return dialogs_.dequeue()(dialog);
}

QList<DialogRequest> ScriptedDialogs::messages() const {
    QList<DialogRequest> out;
    for (const DialogRequest& r : requests_) {
        if (r.kind == DialogRequest::Kind::message) {
            out.append(r);
        }
    }
    return out;
}

ui::MessageAnswer ScriptedDialogs::show_message(QWidget*, const ui::MessageBoxRequest& request) {
    DialogRequest r;
    r.kind = DialogRequest::Kind::message;
    r.icon = request.icon;
    r.title = request.title;
    r.text = request.text;
    r.buttons = request.buttons;
    r.default_button = request.default_button;
    for (const auto& button : request.custom_buttons) {
        r.custom_buttons.append(button.first);
    }
    r.has_icon_pixmap = !request.icon_pixmap.isNull();
    r.icon_pixmap_size = request.icon_pixmap.size();
    r.check_box_text = request.check_box_text;
    requests_.append(r);
    if (!messages_.isEmpty()) {
        return messages_.dequeue();
    }
    if (request.default_button != QMessageBox::NoButton) {
        return {request.default_button, {}};
    }
    // With no default button, Ok|Cancel gives Ok, while Yes|No gives NoButton.
    return {request.buttons.testFlag(QMessageBox::Ok) ? QMessageBox::Ok : QMessageBox::NoButton, {}};
}

// All three file dialogs draw on this one queue, so paths must be queued in the order the dialogs
// open, whatever their kind.
QString ScriptedDialogs::next_path() {
    return paths_.isEmpty() ? QString() : paths_.dequeue();
}

QString ScriptedDialogs::get_existing_directory(QWidget*, const QString& caption, const QString& dir) {
    DialogRequest r;
    r.kind = DialogRequest::Kind::existing_directory;
    r.title = caption;
    r.text = dir;
    requests_.append(r);
    return next_path();
}

QString ScriptedDialogs::get_save_file_name(QWidget*, const QString& caption, const QString& dir,
                                            const QString& filter) {
    DialogRequest r;
    r.kind = DialogRequest::Kind::save_file;
    r.title = caption;
    r.text = dir;
    r.filter = filter;
    requests_.append(r);
    return next_path();
}

QString ScriptedDialogs::get_open_file_name(QWidget*, const QString& caption, const QString& dir,
                                            const QString& filter) {
    DialogRequest r;
    r.kind = DialogRequest::Kind::open_file;
    r.title = caption;
    r.text = dir;
    r.filter = filter;
    requests_.append(r);
    return next_path();
}

std::optional<int> ScriptedDialogs::get_int(QWidget*, const QString& title, const QString& label, int value,
                                            int minimum, int maximum, int) {
    DialogRequest r;
    r.kind = DialogRequest::Kind::integer;
    r.title = title;
    r.text = label;
    r.value = value;
    r.minimum = minimum;
    r.maximum = maximum;
    requests_.append(r);
    // A queued nullopt also means cancelled, and a queued number is returned without being held to
    // minimum and maximum.
    return ints_.isEmpty() ? std::nullopt : ints_.dequeue();
}

} // namespace ordivane::test
