// SPDX-License-Identifier: LicenseRef-Proprietary
// The cost of trying 1,000 rules on one file: the engine's apply_rules, whose patterns are
// compiled once when the list changes, against the same rules tried one by one through
// Rule::matches, which prepares its pattern at every call (how every evaluation worked before).

#include "app/core/rules_engine/rules_engine.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace {

using ordivane::Rule;
using ordivane::RulesEngine;
using json = nlohmann::ordered_json;

constexpr int RULE_COUNT = 1000;

std::map<std::string, double> g_figures;

// A mix of what users write: name wildcards, extension wildcards, folder-relative wildcards and
// regular expressions, a third of them with conditions. None fits the file below, so every
// rule is tried.
QList<Rule> thousand_rules() {
    QList<Rule> rules;
    for (int i = 0; i < RULE_COUNT; ++i) {
        QString pattern;
        switch (i % 4) {
        case 0:
            pattern = QStringLiteral("*report_%1*").arg(i);
            break;
        case 1:
            pattern = QStringLiteral("*.ext%1").arg(i);
            break;
        case 2:
            pattern = QStringLiteral("projects/p%1/*.txt").arg(i);
            break;
        default:
            pattern = QStringLiteral("^invoice_%1_\\d+\\.(pdf|docx)$").arg(i);
            break;
        }
        json conditions = json::object();
        if (i % 3 == 0) {
            conditions["extensions"] = json::array({".pdf", ".txt"});
        }
        rules.append(Rule(i + 1, QStringLiteral("Rule %1").arg(i), pattern, QStringLiteral("Target/%1").arg(i),
                          conditions, RULE_COUNT - i));
    }
    return rules;
}

const QString FILE_PATH = QStringLiteral("/home/user/Downloads/holiday_photo_2024_summer.jpg");

void BM_apply_rules(benchmark::State& state) {
    QTemporaryDir dir;
    const QString rules_file = dir.filePath(QStringLiteral("organization_rules.json"));
    QFile file(rules_file);
    if (!file.open(QIODevice::WriteOnly) || file.write(ordivane::rules_file_text(thousand_rules())) < 0) {
        state.SkipWithError("cannot write the rules file");
        return;
    }
    file.close();
    const RulesEngine engine(rules_file);
    if (engine.rules().size() != RULE_COUNT) {
        state.SkipWithError("the rules did not load");
        return;
    }
    for (auto _ : state) {
        if (engine.apply_rules(FILE_PATH).has_value()) {
            state.SkipWithError("a rule matched");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_each_rule_prepared_per_call(benchmark::State& state) {
    const QList<Rule> rules = thousand_rules();
    for (auto _ : state) {
        for (const Rule& rule : rules) {
            if (rule.matches(FILE_PATH)) {
                state.SkipWithError("a rule matched");
                return;
            }
        }
    }
    state.SetItemsProcessed(state.iterations());
}

// Records each benchmark's mean time per file for the summary line.
class FigureReporter final : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (!run.error_occurred && run.iterations > 0) {
                g_figures[run.run_name.function_name] = run.GetAdjustedRealTime(); // microseconds
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

BENCHMARK(BM_apply_rules)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_each_rule_prepared_per_call)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    FigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const auto compiled = g_figures.find("BM_apply_rules");
    const auto per_call = g_figures.find("BM_each_rule_prepared_per_call");
    if (compiled != g_figures.end() && per_call != g_figures.end()) {
        std::printf("%d rules per file: apply_rules %.0f us, prepared at every call %.0f us, ratio %.1f\n", RULE_COUNT,
                    compiled->second, per_call->second, per_call->second / compiled->second);
    }
    return 0;
}
