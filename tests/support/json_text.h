// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// The compact text of a JSON value, for QCOMPARE: QtTest cannot print nlohmann values, and on
// Windows it cannot compare them at all (its toString overload for a window message makes the
// compiler try every conversion a json value offers, to a type it cannot complete). The text
// keeps the order of an ordered object's keys, so it differs exactly when the values do.

#include <QString>

#include <nlohmann/json.hpp>

namespace ordivane::test {

inline QString json_text(const nlohmann::ordered_json& value) {
    return QString::fromStdString(value.dump());
}

} // namespace ordivane::test
