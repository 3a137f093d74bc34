// SPDX-License-Identifier: LicenseRef-Proprietary
#pragma once

// The Rules tab: the summary of the rules, the Manage and Test buttons and the examples.

#include <QList>
#include <QWidget>

class QListWidget;

namespace ordivane {
struct Rule;
}

namespace ordivane::ui {

class RulesTab final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RulesTab)

public:
    explicit RulesTab(QWidget* parent = nullptr);

    // One line per rule, in the order given.
    void show_rules(const QList<Rule>& rules);

Q_SIGNALS:
    void manage_requested();
    void test_requested();

private:
    QListWidget* rules_summary_ = nullptr;
};

} // namespace ordivane::ui
