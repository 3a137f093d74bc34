// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/ui/tray/desktop_notifier.h"

#include "app/core/common/logger.h"

#ifdef ORDIVANE_HAVE_DBUS
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>
#endif

namespace ordivane::ui {

namespace {

#ifdef ORDIVANE_HAVE_DBUS
// Posts desktop notifications over D-Bus and reports a refusal back to the caller. The
// availability check and the sending are separate steps: the check asks the session bus, while
// send() issues the call without checking first and handles the answer in a watcher owned by the
// notifier. Without ORDIVANE_HAVE_DBUS the check answers false and send() goes straight to the
// caller's fallback.
const QString SERVICE = QStringLiteral("org.freedesktop.Notifications");
const QString PATH = QStringLiteral("/org/freedesktop/Notifications");
// How long the service shows a notification, as the tray balloon does.
constexpr int SHOWN_MS = 5000;
#endif

} // namespace

DesktopNotifier::DesktopNotifier(QString app_name, QString icon, QObject* parent)
    : QObject(parent), app_name_(std::move(app_name)), icon_(std::move(icon)) {}

bool DesktopNotifier::service_available() const {
#ifdef ORDIVANE_HAVE_DBUS
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || bus.interface() == nullptr) {
        return false;
    }
    // A failed bus query yields a default value, false here and an empty list below, so an error
    // reads as "no service".
    if (bus.interface()->isServiceRegistered(SERVICE).value()) {
        return true;
    }
    return bus.interface()->activatableServiceNames().value().contains(SERVICE);
#else
    return false;
#endif
}

// With D-Bus `failed` runs later from the event loop; without it, it runs before send() returns,
// so callers must cope with both.
void DesktopNotifier::send(const QString& title, const QString& text, bool urgent, std::function<void()> failed) {
#ifdef ORDIVANE_HAVE_DBUS
    // The interface has the same name as the service, hence SERVICE twice.
    QDBusMessage call = QDBusMessage::createMethodCall(SERVICE, PATH, SERVICE, QStringLiteral("Notify"));
    QVariantMap hints;
    // 0 low, 1 normal, 2 critical; the desktop-entry hint lets the service group them by application.
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(static_cast<uchar>(urgent ? 2 : 1)));
    hints.insert(QStringLiteral("desktop-entry"), icon_);
    // The C++ types set the D-Bus signature, so 0 must stay unsigned; it means that no earlier
    // notification is replaced.
    call << app_name_ << uint(0) << icon_ << title << text << QStringList() << hints << SHOWN_MS;
    // Never waited for: a slow service must not hold up the window.
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call), this);
    // Destroying the notifier drops the watcher and this connection, so `failed` then never runs.
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [watcher, failed = std::move(failed)](QDBusPendingCallWatcher*) {
                const QDBusPendingReply<uint> reply = *watcher;
                if (reply.isError()) {
                    app_logger().warn("The notification service refused a notification: {}",
                                      reply.error().message().toStdString());
                    if (failed) {
                        failed();
                    }
                }
                // Deferred, because the watcher is still emitting the signal that runs this
                // lambda.
                watcher->deleteLater();
            });
#else
    Q_UNUSED(title)
    Q_UNUSED(text)
    Q_UNUSED(urgent)
    if (failed) {
        failed();
    }
#endif
}

} // namespace ordivane::ui
