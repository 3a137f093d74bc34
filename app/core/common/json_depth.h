// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// A guard run on a file's bytes before they are parsed into a JSON document. Every operation
// on a parsed document that walks it (writing it out, copying a value, reporting a bad one)
// recurses once per level, so a small file nested a hundred thousand levels deep would overflow
// the stack. No file of this application needs more than a handful of levels.

#include <QByteArray>

namespace ordivane {

inline constexpr int MAX_JSON_DEPTH = 64;

// Throws std::runtime_error when the JSON text in `bytes` nests arrays and objects deeper than
// `max_depth`. Text that is not JSON passes: the parser that follows reports it as it always
// does. Walks the text without recursion, in one pass.
void check_json_depth(const QByteArray& bytes, int max_depth = MAX_JSON_DEPTH);

} // namespace ordivane
