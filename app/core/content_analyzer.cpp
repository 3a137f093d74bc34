// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/core/content_analyzer.h"

namespace ordivane {

// Answers every request with a fixed empty result: kind other, no keywords, no category and a
// default AnalysisRecord, without looking at the arguments.
class OcrEngine {};

FileKind file_kind_of(const QString&) { return FileKind::other; }

QStringList extract_keywords(const QString&) { return {}; }

std::optional<QString> suggest_category(const AnalysisRecord&) { return std::nullopt; }

ContentAnalyzer::ContentAnalyzer() = default;
ContentAnalyzer::~ContentAnalyzer() = default;

AnalysisRecord ContentAnalyzer::analyze_file(const QString&) const { return {}; }

} // namespace ordivane
