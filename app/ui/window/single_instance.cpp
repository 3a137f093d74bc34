// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/ui/window/single_instance.h"

#include "app/core/common/logger.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>

namespace ordivane::ui {

namespace {

// Lets a second start find the first one through a named local socket. claim() first acts as a
// client: if a server accepts the connection, it sends one request line, waits for the reply and
// returns false. Otherwise it becomes the server and returns true. From then on, each request line
// that arrives is answered and passed on as activation_requested().
constexpr int CONNECT_MS = 1000;
constexpr int ANSWER_MS = 3000;
// The newline is part of the protocol: canReadLine() waits for it, and readLine() keeps it, so
// both comparisons include it.
const QByteArray ACTIVATE_MESSAGE = QByteArrayLiteral("activate\n");
const QByteArray DONE_MESSAGE = QByteArrayLiteral("ok\n");

} // namespace

SingleInstance::SingleInstance(QString server_name, QObject* parent) : QObject(parent), name_(std::move(server_name)) {
    // Only this user may ask the instance for its window.
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::on_new_connection);
}

SingleInstance::~SingleInstance() {
    server_.close();
}

QString SingleInstance::default_server_name() {
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty()) {
        return QDir(runtime).filePath(QStringLiteral("ordivane-instance"));
    }
    // Without a runtime folder the name must still differ between users yet be the same at each
    // start. The first 16 of the hash's 64 hex digits provide that.
    const QByteArray user = QCryptographicHash::hash(QDir::homePath().toUtf8(), QCryptographicHash::Sha256).toHex();
    return QStringLiteral("ordivane-instance-") + QString::fromLatin1(user.left(16));
}

// Asking has to come first, because listen() may remove the name and would take it from a running
// instance.
bool SingleInstance::claim() {
    if (ask_running_instance()) {
        return false;
    }
    listen();
    return true;
}

// A connection alone counts as a running instance, even if no answer follows. The waits add up to
// at most about 5 seconds (1 + 1 + 3) and need no event loop.
bool SingleInstance::ask_running_instance() {
    QLocalSocket socket;
    socket.connectToServer(name_);
    if (!socket.waitForConnected(CONNECT_MS)) {
        return false;
    }
    socket.write(ACTIVATE_MESSAGE);
    socket.waitForBytesWritten(CONNECT_MS);
    if (socket.waitForReadyRead(ANSWER_MS) && socket.readLine() == DONE_MESSAGE) {
        app_logger().info("Ordivane is already running; its window was brought to the front");
    } else {
        app_logger().warn("Ordivane is already running but did not answer; not starting a second instance");
    }
    socket.disconnectFromServer();
    return true;
}

void SingleInstance::listen() {
    if (server_.listen(name_)) {
        return;
    }
    // Nobody answered, so whatever holds the name is left over from a run that ended without
    // closing it.
    QLocalServer::removeServer(name_);
    // A second failure is only logged, and claim() still returns true.
    if (!server_.listen(name_)) {
        app_logger().warn("Could not listen on {}: {}; a second start will not find this one", to_std(name_),
                          to_std(server_.errorString()));
    }
}

void SingleInstance::on_new_connection() {
    // One signal may stand for several waiting connections, so the queue is emptied.
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        const auto read_requests = [this, socket] {
            // An incomplete line stays buffered until more data arrives; complete lines with other
            // text are read and dropped.
            while (socket->canReadLine()) {
                if (socket->readLine() == ACTIVATE_MESSAGE) {
                    socket->write(DONE_MESSAGE);
                    // Sends the reply before the signal's handlers run, as the other side waits
                    // only ANSWER_MS for it.
                    socket->flush();
                    app_logger().info("Another start asked for the window");
                    Q_EMIT activation_requested();
                }
            }
        };
        connect(socket, &QLocalSocket::readyRead, this, read_requests);
        // The request may have arrived before the connection was taken.
        read_requests();
    }
}

} // namespace ordivane::ui
