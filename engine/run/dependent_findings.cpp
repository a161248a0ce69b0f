#include "engine/run/dependent_findings.h"

#include "engine/paths/ansi_text.h"

#include "engine/common_unit.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace mendrake {

namespace {

// Puts a candidate in its place `index` among the candidates, waiting on `dependsOn`.
void Enlist(detail::DependenceBook& book, std::size_t index, TItem finding,
            std::vector<std::string> dependsOn, WhenReady check) {
    detail::DependentCandidate& candidate = book.candidates[index];
    candidate.finding = std::move(finding);
    candidate.withoutSubkeys = check == WhenReady::KeyWithoutSubkeys;
    candidate.entry = book.closure.Wait(std::move(dependsOn));
    book.candidateOfEntry.push_back(index);
}

// The keys below `finding`'s key that it waits on as a key the fix leaves empty, with what the
// check saw added to its evidence; nothing when it holds more than `describesOnly` accepts or
// has no subkeys.
std::optional<std::vector<std::string>>
EmptiedKeyWaitsOn(TItem& finding, const std::vector<std::string>& values,
                  const std::vector<std::string>& subkeys,
                  const std::function<bool(const std::string& valueName)>& describesOnly) {
    if (subkeys.empty() || !std::all_of(values.begin(), values.end(), describesOnly)) {
        return std::nullopt;
    }
    const RegistryLocation location = RegistryLocation::OfIssue(finding);
    // After the fix it holds none of its subkeys, and its values say nothing on their own.
    finding.Evidence.push_back(Tested(kTestedKey, finding.KeyText,
                                      values.empty() ? kAnswerNoValues : kAnswerDescriptionsOnly));
    std::vector<std::string> dependsOn;
    dependsOn.reserve(subkeys.size());
    for (const std::string& name : subkeys) {
        dependsOn.push_back(location.Child(name).ShortName());
    }
    return dependsOn;
}

// The same for a key read now through `reg`.
std::optional<std::vector<std::string>>
EmptiedKeyReadWaitsOn(RegistryAccess& reg, TItem& finding,
                      const std::function<bool(const std::string& valueName)>& describesOnly) {
    reg.SetRoot(finding.RootKey);
    if (!reg.Open(finding.Key)) {
        return std::nullopt;
    }
    const NameList values = reg.ValueNames();
    if (!values.complete || !std::all_of(values.begin(), values.end(), describesOnly)) {
        return std::nullopt;
    }
    const NameList subkeys = reg.SubkeyNames();
    if (!subkeys.complete) {
        return std::nullopt;
    }
    return EmptiedKeyWaitsOn(finding, values, subkeys, describesOnly);
}

} // namespace

void NoteDependentFinding(AnalysisRun& run, TItem finding, std::vector<std::string> dependsOn,
                          WhenReady check) {
    detail::DependenceBook& book = run.Dependents();
    if (dependsOn.empty()) {
        return;
    }
    book.candidates.emplace_back();
    Enlist(book, book.candidates.size() - 1, std::move(finding), std::move(dependsOn), check);
}

bool NoteEmptiedKey(AnalysisRun& run, RegistryAccess& reg, TItem finding,
                    const std::function<bool(const std::string& valueName)>& describesOnly) {
    std::optional<std::vector<std::string>> dependsOn =
        EmptiedKeyReadWaitsOn(reg, finding, describesOnly);
    if (!dependsOn) {
        return false;
    }
    NoteDependentFinding(run, std::move(finding), std::move(*dependsOn));
    return true;
}

bool NoteEmptiedKeyListed(AnalysisRun& run, TItem finding, const std::vector<std::string>& values,
                          const std::vector<std::string>& subkeys,
                          const std::function<bool(const std::string& valueName)>& describesOnly) {
    std::optional<std::vector<std::string>> dependsOn =
        EmptiedKeyWaitsOn(finding, values, subkeys, describesOnly);
    if (!dependsOn) {
        return false;
    }
    NoteDependentFinding(run, std::move(finding), std::move(*dependsOn));
    return true;
}

bool AllReportedForDeletion(AnalysisRun& run, const std::vector<std::string>& locations) {
    const DependenceClosure& closure = run.Dependents().closure;
    return std::all_of(locations.begin(), locations.end(),
                       [&](const std::string& location) { return closure.Covered(location); });
}

void NoteKeyRemoval(AnalysisRun& run, const RegistryLocation& location) {
    detail::DependenceBook& book = run.Dependents();
    if (!book.closure.Remove(location)) {
        return;
    }
    std::string key = location.Identity();
    const std::size_t cut = FindLastCharacter(key, "\\");
    if (cut == std::string::npos) {
        return;
    }
    key.resize(cut);
    // Counted for every key, as a key may be noted for later after keys below it were reported.
    const std::uint32_t below = ++book.removedBelow[key];
    auto it = book.later.find(key);
    if (it != book.later.end() && below >= it->second.subkeys) {
        // Every subkey it had may be going: it takes its place among the candidates now and is
        // read before the next round of dependent findings.
        book.candidates.emplace_back().due =
            std::make_unique<detail::LaterCandidate>(std::move(it->second));
        book.later.erase(it);
        book.due.push_back(book.candidates.size() - 1);
    }
}

void NoteEmptiedKeyLater(AnalysisRun& run, TItem finding, std::uint32_t subkeys,
                         std::function<bool(const std::string& valueName)> describesOnly) {
    detail::DependenceBook& book = run.Dependents();
    if (subkeys == 0) {
        return;
    }
    std::string key = RegistryLocation::OfIssue(finding).Identity();
    if (const auto below = book.removedBelow.find(key);
        below != book.removedBelow.end() && below->second >= subkeys) {
        // Every subkey it had is going already: look at it now.
        book.later.erase(key);
        RegistryAccess reg(run);
        NoteEmptiedKey(run, reg, std::move(finding), describesOnly);
        return;
    }
    book.later.insert_or_assign(std::move(key), detail::LaterCandidate{std::move(finding), subkeys,
                                                                       std::move(describesOnly)});
}

std::optional<std::uint32_t> WaitingKeySubkeys(AnalysisRun& run, const RegistryLocation& location) {
    const detail::DependenceBook& book = run.Dependents();
    const auto waiting = book.later.find(location.Identity());
    if (waiting == book.later.end()) {
        return std::nullopt;
    }
    return waiting->second.subkeys;
}

bool DescribesOnly(const std::string& valueName) {
    static const char* const kDescriptive[] = {
        "",       "EDITFLAGS", "FRIENDLYTYPENAME", "ALWAYSSHOWEXT", "NEVERSHOWEXT", "BROWSERFLAGS",
        "INFOTIP"};
    const std::string upper = UpperCase(valueName);
    return std::any_of(std::begin(kDescriptive), std::end(kDescriptive),
                       [&](const char* name) { return upper == name; });
}

bool ExtensionDescribesOnly(const std::string& valueName) {
    return !valueName.empty() && DescribesOnly(valueName);
}

DescriptionRule DescriptionRuleOf(std::string_view classesPath) {
    const std::size_t cut = FindLastCharacter(classesPath, "\\");
    const std::string_view name =
        cut == std::string_view::npos ? classesPath : classesPath.substr(cut + 1);
    return !name.empty() && name.front() == '.' ? ExtensionDescribesOnly : DescribesOnly;
}

namespace {

// Whether the finding's key can be read and holds no subkeys.
bool HasNoSubkeys(AnalysisRun& run, const TItem& finding) {
    RegistryAccess reg(run);
    reg.SetRoot(finding.RootKey);
    reg.SetAccess(platform::kKeyRead);
    return reg.Open(finding.Key) && reg.SubkeyCount() == 0;
}

} // namespace

namespace {

// Reads the keys of the candidates that became due, each into the place it took.
void ReadDueKeys(AnalysisRun& run) {
    detail::DependenceBook& book = run.Dependents();
    if (book.due.empty()) {
        return;
    }
    std::vector<std::size_t> due = std::move(book.due);
    book.due.clear();
    RegistryAccess reg(run);
    for (const std::size_t index : due) {
        detail::LaterCandidate later = std::move(*book.candidates[index].due);
        book.candidates[index].due.reset();
        std::optional<std::vector<std::string>> dependsOn =
            EmptiedKeyReadWaitsOn(reg, later.finding, later.describesOnly);
        if (dependsOn) {
            Enlist(book, index, std::move(later.finding), std::move(*dependsOn), WhenReady::Stands);
        } else {
            book.candidates[index].settled = true;
        }
    }
}

} // namespace

void AppendDependentFindings(AnalysisRun& run) {
    detail::DependenceBook& book = run.Dependents();
    // Round by round: what one round appends may make other candidates ready for the next,
    // and each round appends in the order the candidates were noted.
    for (;;) {
        ReadDueKeys(run);
        std::vector<std::size_t> round = book.closure.TakeReady();
        if (round.empty()) {
            break;
        }
        for (std::size_t& entry : round) {
            entry = book.candidateOfEntry[entry];
        }
        std::sort(round.begin(), round.end());
        for (const std::size_t index : round) {
            detail::DependentCandidate& candidate = book.candidates[index];
            if (candidate.settled) {
                continue;
            }
            candidate.settled = true;
            // Taken out: the finding is appended once.
            TItem f = std::move(candidate.finding);
            // A key that goes anyway (reported by a check of its own, or below a key that
            // goes) needs no second finding.
            if (f.DeleteKey && book.closure.Covered(RegistryLocation::OfIssue(f).ShortName())) {
                continue;
            }
            if (candidate.withoutSubkeys && !HasNoSubkeys(run, f)) {
                continue;
            }
            std::vector<std::string> dependsOn = book.closure.Locations(candidate.entry);
            // What the check saw, then each key it waits on, reported for deletion by now.
            for (const std::string& location : dependsOn) {
                f.Evidence.push_back(Tested(kTestedDependence, location, kAnswerBeingRemoved));
            }
            f.DependsOn = std::move(dependsOn);
            run.Append(std::move(f));
        }
    }
}

} // namespace mendrake
