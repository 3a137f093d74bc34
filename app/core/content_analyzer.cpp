// SPDX-License-Identifier: LicenseRef-Proprietary
