// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// The desktop's notification service: org.freedesktop.Notifications on the session bus, where
// the desktop has one (with or without a tray). The window asks whether it is there before each
// notification and falls back to the tray's balloon when it is not, or when it refuses one.

#include <QObject>
#include <QString>

#include <functional>

namespace ordivane::ui {

class DesktopNotifier final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopNotifier)

public:
    // `icon`: the name in the icon theme the service shows beside the text.
    explicit DesktopNotifier(QString app_name, QString icon, QObject* parent = nullptr);

    // Whether a notification service is on the session bus (running, or started on demand).
    bool service_available() const;
    // Sends one notification without waiting for the answer; `failed` runs if the service
    // refuses it (on the GUI thread, later). `urgent`: a failure the user should see.
    void send(const QString& title, const QString& text, bool urgent, std::function<void()> failed = {});

private:
    QString app_name_;
    QString icon_;
};

} // namespace ordivane::ui
