// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once
