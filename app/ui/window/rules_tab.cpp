// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/ui/window/rules_tab.h"

#include "app/core/rules_engine/rules_engine.h"
#include "app/ui/common/theme.h"
#include "app/ui/window/tab_helpers.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace ordivane::ui {

using tab::group_layout;
using tab::named;
using tab::sized_button;

// Builds the page from top to bottom: header, description, active rules, buttons, examples. The
// widgets get the tab or their group box as parent, so Qt deletes them with it. Only the summary
// list is kept in a member, because show_rules refills it; until that is first called, the list is
// empty.
RulesTab::RulesTab(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("rules_tab"));
    auto* layout = new QVBoxLayout(this);

    auto* header = named(new QLabel(tr("📏 Smart Organization Rules"), this), "rules_header_label");
    header->setFont(ui_font(14, true));
    layout->addWidget(header);

    auto* description = named(new QLabel(tr("Create custom rules to automatically organize files based "
                                            "on patterns, size, age, and content. Rules are applied "
                                            "before standard classification."),
                                         this),
                              "rules_description_label");
    // Without wrapping, the long sentence would set a very large minimum width for the tab.
    description->setWordWrap(true);
    description->setStyleSheet(QStringLiteral("color: #888888; margin-bottom: 10px;"));
    layout->addWidget(description);

    auto* active = new QGroupBox(tr("Active Rules"), this);
    auto* active_layout = group_layout<QVBoxLayout>(active);
    rules_summary_ = named(new QListWidget(active), "rules_summary");
    // Limits the height in pixels; a longer set of rules scrolls inside the list instead of
    // pushing the buttons down.
    rules_summary_->setMaximumHeight(200);
    active_layout->addWidget(rules_summary_);
    layout->addWidget(active);

    // Created without a parent; addLayout below hands it to the tab's layout, which then owns it.
    auto* buttons = new QHBoxLayout;
    auto* manage = sized_button(this, tr("⚙️ &Manage Rules"), 40);
    auto* test = sized_button(this, tr("🧪 &Test Rules"), 40);
    buttons->addWidget(manage);
    buttons->addWidget(test);
    layout->addLayout(buttons);
    // Signals are connected to signals: the tab only passes the click on, and whoever listens does
    // the managing or testing. The checked flag of clicked is dropped.
    connect(manage, &QPushButton::clicked, this, &RulesTab::manage_requested);
    connect(test, &QPushButton::clicked, this, &RulesTab::test_requested);

    auto* examples = new QGroupBox(tr("Rule Examples"), this);
    auto* examples_layout = group_layout<QVBoxLayout>(examples);
    auto* examples_text = named(new QTextEdit(examples), "rules_examples_text");
    examples_text->setReadOnly(true);
    examples_text->setMaximumHeight(200);
    // Set as plain text, so the asterisks, the ">" and the indentation appear as typed. The
    // examples are fixed text and have no link to the rules listed above.
    examples_text->setPlainText(tr("\n"
                                   "    Example Rules:\n"
                                   "\n"
                                   "    1. Screenshots → Screenshots folder\n"
                                   "    Pattern: *screenshot*\n"
                                   "    \n"
                                   "    2. Large Videos → Videos/Large\n"
                                   "    Pattern: *.mp4\n"
                                   "    Condition: Size > 100 MB\n"
                                   "    \n"
                                   "    3. Old Documents → Archive\n"
                                   "    Pattern: *.pdf\n"
                                   "    Condition: Older than 365 days\n"
                                   "    \n"
                                   "    4. Invoices → Finance/Invoices\n"
                                   "    Pattern: *invoice*\n"
                                   "    Condition: Extension: .pdf\n"
                                   "    \n"
                                   "    5. Photos with GPS → Photos/Locations\n"
                                   "    Pattern: *.jpg\n"
                                   "    Condition: Has GPS metadata\n"
                                   "        "));
    examples_layout->addWidget(examples_text);
    layout->addWidget(examples);
    // Takes up the spare height, so the sections stay together at the top of a tall window.
    layout->addStretch();
}

void RulesTab::show_rules(const QList<Rule>& rules) {
    // Each call replaces the whole summary, so callers pass the full set and not just changes. An
    // empty list leaves the box blank.
    rules_summary_->clear();
    for (const Rule& rule : rules) {
        const QString status = rule.enabled ? QStringLiteral("✅") : QStringLiteral("⏸️");
        // An enabled rule "Invoices" with priority 10 reads "✅ [10] Invoices: *invoice* →
        // Finance/Invoices". One arg() call fills all five places, so a "%1" in a rule's name or
        // pattern is shown literally.
        rules_summary_->addItem(
            QStringLiteral("%1 [%2] %3: %4 → %5")
                .arg(status, QString::number(rule.priority), rule.name, rule.pattern, rule.target_folder));
    }
}

} // namespace ordivane::ui
