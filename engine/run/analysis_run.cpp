#include "engine/run/analysis_run.h"

#include "engine/registry/class_registrations.h"

#include "engine/run/dependent_findings.h"
#include "engine/registry/well_known_keys.h"
#include "platform/platform.h"

#include <utility>

namespace mendrake {

AnalysisRun::AnalysisRun(std::vector<TItem>& findings, const std::vector<std::string>& exclusions)
    : findings_(findings), exclusions_(exclusions) {}

AnalysisRun::~AnalysisRun() = default;

const ClassRegistrations* AnalysisRun::KeptRegistrations(const std::string& list) const {
    if (!remembers_) {
        return nullptr;
    }
    const auto kept = registrations_.find(list);
    return kept == registrations_.end() ? nullptr : kept->second.get();
}

const std::vector<ClassesKey>* AnalysisRun::KeptRootKeys() const {
    return remembers_ ? rootKeys_.get() : nullptr;
}

const std::vector<ClassesKey>& AnalysisRun::KeepRootKeys(std::vector<ClassesKey> keys) {
    rootKeys_ = std::make_unique<std::vector<ClassesKey>>(std::move(keys));
    return *rootKeys_;
}

const ClassRegistrations&
AnalysisRun::KeepRegistrations(const std::string& list, std::unique_ptr<ClassRegistrations> found) {
    std::unique_ptr<ClassRegistrations>& kept = registrations_[list];
    kept = std::move(found);
    return *kept;
}

void AnalysisRun::Append(TItem item) {
    // The key the finding deletes, when it deletes one.
    const bool removal = item.DeleteKey;
    const RegistryLocation location = RegistryLocation::OfIssue(item);
    // A container Windows owns is never deleted, however empty a check finds it.
    if (removal && IsWellKnownContainer(location)) {
        return;
    }
    // Nothing excluded goes with a key that holds it.
    if (exclusions_.Covers(item.KeyText, item.Value) ||
        (removal && exclusions_.HoldsBelow(item.KeyText))) {
        excluded_.fetch_add(1);
        if (IsPerUserFinding(item)) {
            excludedPerUser_.fetch_add(1);
        }
        return;
    }
    findings_.push_back(std::move(item));
    found_.fetch_add(1);
    if (removal) {
        NoteKeyRemoval(*this, location);
    }
}

bool IsPerUserFinding(const TItem& issue) {
    if (IsFileCategory(issue.Category)) {
        return issue.Kind == 0;
    }
    return issue.RootKey == platform::kCurrentUser || issue.RootKey == platform::kUsers;
}

void AppendIssue(AnalysisRun& run, std::int32_t category, std::int32_t kind, std::string problem,
                 std::string data, std::string keyText, std::uint32_t rootKey, std::string key,
                 std::string value, std::string valueData, bool deleteKey,
                 std::vector<std::string> dependsOn, std::vector<TEvidence> evidence) {
    run.Append(TItem{.Category = category,
                     .Kind = kind,
                     .Problem = std::move(problem),
                     .Data = std::move(data),
                     .KeyText = std::move(keyText),
                     .RootKey = rootKey,
                     .Key = std::move(key),
                     .Value = std::move(value),
                     .ValueData = std::move(valueData),
                     .DeleteKey = deleteKey,
                     .DependsOn = std::move(dependsOn),
                     .Evidence = std::move(evidence)});
}

TEvidence Tested(const char* tested, std::string text, const char* answer, std::string expanded) {
    if (expanded == text) {
        expanded.clear();
    }
    return TEvidence{tested, std::move(text), std::move(expanded), answer};
}

} // namespace mendrake
