// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// A desktop tray for tests: says whether a tray exists and records every balloon instead of
// showing it. For tests linked against the tray component.

#include "app/ui/tray/system_tray.h"

#include <QList>
#include <QStringList>

namespace ordivane::test {

struct Balloon {
    QString title;
    QString message;
    bool has_picture = false;
    int msecs = 0;
};

class ScriptedTray final : public ui::TrayPlatform {
public:
    explicit ScriptedTray(bool available) : available_(available) {}
    bool is_system_tray_available() const override { return available_; }
    void show_message(QSystemTrayIcon&, const QString& title, const QString& message, const QIcon& picture,
                      int msecs) override {
        balloons.append({title, message, !picture.isNull(), msecs});
    }
    QStringList titles() const {
        QStringList out;
        for (const Balloon& b : balloons) {
            out.append(b.title);
        }
        return out;
    }
    // "title | message" of each balloon.
    QStringList texts() const {
        QStringList out;
        for (const Balloon& b : balloons) {
            out.append(b.title + QStringLiteral(" | ") + b.message);
        }
        return out;
    }

    QList<Balloon> balloons;

private:
    bool available_;
};

} // namespace ordivane::test
