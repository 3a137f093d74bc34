// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// A small HTTP/1.1 release server on 127.0.0.1 for update tests: fixed routes, one request per
// connection, run on the test's thread and served by whatever event loop is waiting.

#include <QHostAddress>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <map>
#include <memory>

namespace ordivane::test {

// How the local release server answers a path. trickle sends the whole answer, status line
// included, one byte every `trickle_interval_ms`: never silent long enough for an inactivity
// time-out, never done in time.
struct Route {
    enum class Mode { answer, never_answer, headers_then_stall, close_without_answer, trickle };
    Mode mode = Mode::answer;
    int status = 200;
    QByteArray reason = "OK";
    QByteArray body;
    QByteArray extra_headers;
    int trickle_interval_ms = 1000;
};

// A minimal HTTP/1.1 server on 127.0.0.1 serving fixed routes, one request per connection.
// It runs on the test's thread, served by the checker's own event loop while it waits.
class ReleaseServer final : public QObject {
public:
    explicit ReleaseServer(QTcpServer* server = nullptr) : server_(server ? server : &own_) {
        QObject::connect(server_, &QTcpServer::pendingConnectionAvailable, this, [this] { accept(); });
        if (!server_->isListening()) {
            server_->listen(QHostAddress::LocalHost, 0);
        }
    }
    void route(const QByteArray& path, Route route) { routes_[path] = std::move(route); }
    QUrl url(const QString& path, const QString& scheme = QStringLiteral("http")) const {
        return QUrl(QStringLiteral("%1://127.0.0.1:%2%3").arg(scheme).arg(server_->serverPort()).arg(path));
    }
    quint16 port() const { return server_->serverPort(); }
    const QList<QByteArray>& requests() const { return requests_; }

private:
    void accept() {
        while (QTcpSocket* socket = server_->nextPendingConnection()) {
            socket->setParent(this);
            auto buffer = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                buffer->append(socket->readAll());
                if (buffer->startsWith('\x16')) {
                    // A TLS hello to this plain server: answer as plain HTTP servers do.
                    socket->write("HTTP/1.1 400 Bad Request\r\nConnection: close\r\n\r\n");
                    socket->disconnectFromHost();
                } else if (buffer->contains("\r\n\r\n")) {
                    answer(socket, *buffer);
                }
            });
        }
    }
    void answer(QTcpSocket* socket, const QByteArray& request) {
        requests_.append(request);
        const QByteArray path = request.split(' ').value(1);
        const auto found = routes_.find(path);
        Route route = found != routes_.end() ? found->second : Route{Route::Mode::answer, 404, "Not Found", "{}", {}};
        if (route.mode == Route::Mode::never_answer) {
            return;
        }
        if (route.mode == Route::Mode::close_without_answer) {
            socket->disconnectFromHost();
            return;
        }
        QByteArray head = "HTTP/1.1 " + QByteArray::number(route.status) + ' ' + route.reason + "\r\n" +
                          "Content-Type: application/json\r\nConnection: close\r\n" + route.extra_headers;
        if (route.mode == Route::Mode::headers_then_stall) {
            socket->write(head + "Content-Length: 1000\r\n\r\n{\"tag_");
            return;
        }
        if (route.mode == Route::Mode::trickle) {
            trickle(socket, head + "Content-Length: " + QByteArray::number(route.body.size()) + "\r\n\r\n" + route.body,
                    route.trickle_interval_ms);
            return;
        }
        socket->write(head + "Content-Length: " + QByteArray::number(route.body.size()) + "\r\n\r\n" + route.body);
        socket->disconnectFromHost();
    }

    static void trickle(QTcpSocket* socket, const QByteArray& answer, int interval_ms) {
        auto* timer = new QTimer(socket);
        auto sent = std::make_shared<qsizetype>(0);
        QObject::connect(timer, &QTimer::timeout, socket, [socket, timer, answer, sent] {
            if (*sent < answer.size()) {
                socket->write(answer.mid((*sent)++, 1));
            } else {
                timer->stop();
                socket->disconnectFromHost();
            }
        });
        timer->start(interval_ms);
    }

    QTcpServer own_;
    QTcpServer* server_;
    std::map<QByteArray, Route> routes_;
    QList<QByteArray> requests_;
};

inline Route json_route(const QByteArray& body) {
    return Route{Route::Mode::answer, 200, "OK", body, {}};
}

} // namespace ordivane::test
