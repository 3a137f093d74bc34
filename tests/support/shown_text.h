// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// The text Qt draws for a button, menu, tab or group label: "&&" is a literal "&", a lone "&"
// marks the next character as the keyboard shortcut and is not drawn itself.

#include <QString>

namespace ordivane::test {

inline QString shown_text(const QString& label) {
    QString shown;
    for (qsizetype i = 0; i < label.size(); ++i) {
        if (label[i] == QLatin1Char('&') && i + 1 < label.size()) {
            ++i; // "&&" draws one "&"; "&x" draws "x" underlined
        }
        shown += label[i];
    }
    return shown;
}

} // namespace ordivane::test
