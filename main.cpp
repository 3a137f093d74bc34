// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/core/logger.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    ordivane::setup_logger();
    QApplication app(argc, argv);
    return 0;
}
