// SPDX-License-Identifier: LicenseRef-Proprietary
#include "app/core/run/run_preview.h"

#include "app/core/common/clock.h"

#include <QDir>
#include <QFileInfo>

#include <memory>

namespace ordivane {

bool lies_in_watch_folder(const QString& path, const AppConfig& folder) {
    const QString& watch = folder.watch_folder;
    return path.startsWith(watch.endsWith(QLatin1Char('/')) ? watch : watch + QLatin1Char('/'));
}

std::size_t watch_folder_index(const std::vector<AppConfig>& folders, const QString& path) {
    for (std::size_t i = 0; i < folders.size(); ++i) {
        if (lies_in_watch_folder(path, folders[i])) {
            return i;
        }
    }
    return 0;
}

QList<FileOutcome> plan_batch(const std::vector<AppConfig>& folders, const QStringList& files, const PlanParts& parts,
                              const PlanProgress& progress, const std::atomic<bool>* cancel) {
    // One planner per folder for the whole batch, as the run keeps one organizer per folder; they
    // plan together, as the organizers share the store's registry.
    std::vector<std::unique_ptr<Planner>> planners(folders.size());
    const Planner* first = nullptr;
    const int total = static_cast<int>(files.size());
    QList<FileOutcome> plans;
    plans.reserve(files.size());
    for (const QString& file : files) {
        if (cancel != nullptr && cancel->load()) {
            break;
        }
        const std::size_t index = watch_folder_index(folders, file);
        std::unique_ptr<Planner>& planner = planners[index];
        if (!planner) {
            planner =
                std::make_unique<Planner>(folders[index], parts.database, parts.content_analyzer, parts.rules_engine);
            if (first != nullptr) {
                planner->plan_together_with(*first);
            }
            first = first != nullptr ? first : planner.get();
        }
        plans.append(planner->plan_file(file));
        if (progress) {
            progress(static_cast<int>(plans.size()), total);
        }
    }
    return plans;
}

FileOutcome plan_file(const AppConfig& config, const PlanParts& parts, const QString& path) {
    Planner planner(config, parts.database, parts.content_analyzer, parts.rules_engine);
    return planner.plan_file(path);
}

RuleTrial try_rule(const AppConfig& config, const Rule& rule, int max_rows, const std::atomic<bool>& cancel) {
    // The edited rule alone, in memory: the file's own rules and the store stay untouched, and
    // without duplicate detection or analysis no file's whole content is read.
    RulesEngine engine(QString(), SystemClock::instance(), RulesEngine::FileAccess::read_only);
    for (const Rule& old : engine.rules()) {
        engine.remove_rule(old.id);
    }
    Rule tried = rule;
    tried.enabled = true;
    engine.add_rule(tried);
    AppConfig quiet = config;
    quiet.enable_duplicates = false;
    quiet.ai_classification = false;
    Planner planner(quiet, nullptr, nullptr, &engine);

    RuleTrial trial;
    const QFileInfoList files =
        QDir(config.watch_folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& file : files) {
        if (cancel.load()) {
            break;
        }
        const QString path = file.absoluteFilePath();
        if (!tried.matches(path)) {
            continue;
        }
        if (trial.taken.size() >= max_rows) {
            trial.more = true;
            break;
        }
        ++trial.looked_at;
        FileOutcome plan = planner.plan_file(path);
        if (plan.rule_name != tried.name) {
            continue; // fits the rule, but the run would not take it by it (filtered, too large, ...)
        }
        trial.taken.append(std::move(plan));
    }
    return trial;
}

} // namespace ordivane
