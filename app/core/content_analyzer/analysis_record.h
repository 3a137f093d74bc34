// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// What the content analyzer found in one file. Rules read content_text and metadata;
// the organizer reads suggested_category.

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

namespace ordivane {

struct AnalysisRecord {
    QString content_text;
    nlohmann::ordered_json metadata = nlohmann::ordered_json::object();
    QStringList keywords;
    std::optional<QString> suggested_category;
    double confidence = 0.0;
    // Why a reader could not read the file ("PDF analysis failed: ..."); empty when nothing failed.
    QString failure;
};

} // namespace ordivane
