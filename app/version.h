// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// The version record: names and numbers the application and locates its releases.
// Author, notice, repository and API host are build settings (see the top-level CMakeLists.txt).

#ifndef ORDIVANE_APP_AUTHOR
#define ORDIVANE_APP_AUTHOR "Quorvel"
#endif
#ifndef ORDIVANE_APP_COPYRIGHT
#define ORDIVANE_APP_COPYRIGHT "Copyright (c) 2025 Quorvel. All rights reserved."
#endif
#ifndef ORDIVANE_GITHUB_REPO
#define ORDIVANE_GITHUB_REPO "quorvel/ordivane"
#endif
#ifndef ORDIVANE_RELEASE_API_HOST
#define ORDIVANE_RELEASE_API_HOST "api.github.com"
#endif

namespace ordivane::version {

inline constexpr const char* APP_NAME = "Ordivane";
inline constexpr const char* APP_VERSION = "1.0.2";
inline constexpr int VERSION_MAJOR = 1;
inline constexpr int VERSION_MINOR = 0;
inline constexpr int VERSION_PATCH = 2;
inline constexpr const char* APP_AUTHOR = ORDIVANE_APP_AUTHOR;
inline constexpr const char* APP_COPYRIGHT = ORDIVANE_APP_COPYRIGHT;
inline constexpr const char* APP_DESCRIPTION = "Intelligent automated file management system";
inline constexpr const char* GITHUB_REPO = ORDIVANE_GITHUB_REPO;
inline constexpr const char* UPDATE_CHECK_URL =
    "https://" ORDIVANE_RELEASE_API_HOST "/repos/" ORDIVANE_GITHUB_REPO "/releases/latest";
inline constexpr bool ENABLE_AUTO_UPDATE_CHECK = true;

} // namespace ordivane::version
