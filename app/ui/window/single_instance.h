// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// One running application per user. The first start listens on a local socket in the user's
// runtime folder; a later start finds it there, asks it to bring its window to the front and
// ends, so two instances never watch the same folder or write the same database. A socket left
// behind by a crashed run answers no connection and is replaced.

#include <QLocalServer>
#include <QObject>
#include <QString>

namespace ordivane::ui {

class SingleInstance final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SingleInstance)

public:
    explicit SingleInstance(QString server_name = default_server_name(), QObject* parent = nullptr);
    ~SingleInstance() override;

    // "ordivane-instance" in the user's runtime folder; where there is none, a name unique to
    // the user's home folder (the socket then lives in the temporary folder).
    static QString default_server_name();

    // True when this process is now the instance (it listens from here on, also when the
    // socket could not be set up at all: a start is never refused for that). False when
    // another instance runs; it has been asked to show its window.
    bool claim();

    bool is_listening() const { return server_.isListening(); }
    QString server_name() const { return name_; }

Q_SIGNALS:
    // A later start asked for the window.
    void activation_requested();

private:
    bool ask_running_instance();
    void listen();
    void on_new_connection();

    QString name_;
    QLocalServer server_;
};

} // namespace ordivane::ui
