#include "repair/fix.h"

#include "engine/paths/ansi_text.h"
#include "engine/common_unit.h"
#include "engine/run/dependence_closure.h"
#include "engine/run/dependent_findings.h"
#include "engine/error.h"
#include "engine/registry/registry_access.h"
#include "repair/backup_folder.h"
#include "repair/file_output.h"
#include "repair/kept_files.h"
#include "repair/regexport_unit.h"
#include "repair/version5_script.h"

#include <algorithm>
#include <cstdio>
#include <set>

namespace mendrake {

std::string BackupFileName(const platform::LocalTime& time) {
    char name[64];
    std::snprintf(name, sizeof name, "%04d%02d%02d%02d%02d%02d_backup.reg", time.year, time.month,
                  time.day, time.hour, time.minute, time.second);
    return name;
}

std::string NumberedBackupPath(const std::string& path, int number) {
    static const std::string kSuffix = "_backup.reg";
    std::string tag(1, '_');
    tag += std::to_string(number);
    if (path.size() >= kSuffix.size() &&
        path.compare(path.size() - kSuffix.size(), kSuffix.size(), kSuffix) == 0) {
        return path.substr(0, path.size() - kSuffix.size()) + tag + kSuffix;
    }
    const std::size_t folder = FindLastCharacter(path, "\\/");
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || (folder != std::string::npos && dot < folder)) {
        return path + tag;
    }
    return path.substr(0, dot) + tag + path.substr(dot);
}

std::string DefaultBackupPath() {
    platform::Platform& os = platform::Os();
    return BackupFolderForWriting() + BackupFileName(os.Now());
}

namespace {

// Takes the dependent findings waiting in `closure` (entry e is issues[issueOf[e]]) as the
// keys they depend on go: `take(i)` says whether the finding's own key went, and a key that
// goes may free further dependents (one may empty another key). Pass after pass in list order,
// each pass taking the findings freed by the ones before them in it. The plan of a fix and the
// deletion itself settle their dependents this one way.
void SettleDependents(const std::vector<TItem>& issues, DependenceClosure& closure,
                      const std::vector<std::size_t>& issueOf,
                      const std::function<bool(std::size_t)>& take) {
    std::set<std::size_t> ready;
    auto gather = [&] {
        for (const std::size_t entry : closure.TakeReady()) {
            ready.insert(entry);
        }
    };
    gather();
    while (!ready.empty()) {
        for (auto next = ready.begin(); next != ready.end();) {
            const std::size_t entry = *next;
            ready.erase(next);
            const std::size_t i = issueOf[entry];
            if (take(i)) {
                closure.Remove(RegistryLocation::OfIssue(issues[i]));
                gather();
            }
            next = ready.upper_bound(entry);
        }
    }
}

} // namespace

std::vector<bool> IssuesToFix(const std::vector<TItem>& issues,
                              const std::vector<NotFixed>& leave) {
    std::vector<bool> fix(issues.size(), false);
    for (std::size_t i = 0; i < issues.size(); ++i) {
        fix[i] = issues[i].Selected != 0;
    }
    for (const NotFixed& issue : leave) {
        if (issue.index < fix.size()) {
            fix[issue.index] = false;
        }
    }
    std::vector<std::size_t> waiting;
    for (std::size_t i = 0; i < issues.size(); ++i) {
        if (fix[i] && !issues[i].DependsOn.empty()) {
            fix[i] = false;
            waiting.push_back(i);
        }
    }
    if (waiting.empty()) {
        return fix; // no dependent finding waits on a key
    }
    // The keys that go: those of the independent findings first, then of each dependent whose
    // keys all go.
    DependenceClosure closure;
    for (std::size_t i = 0; i < issues.size(); ++i) {
        if (fix[i] && issues[i].DeleteKey) {
            closure.Remove(RegistryLocation::OfIssue(issues[i]));
        }
    }
    for (const std::size_t i : waiting) {
        closure.Wait(issues[i].DependsOn);
    }
    SettleDependents(issues, closure, waiting, [&](std::size_t i) {
        fix[i] = true;
        return issues[i].DeleteKey;
    });
    return fix;
}

BackupScript MakeBackupScript(const std::vector<TItem>& issues) {
    // One growing text: each export is appended once, so the cost stays linear in the script.
    BackupScript script{RegFileHeader(), {}};
    // All-ASCII backups stay REGEDIT4, byte for byte; any other text needs version 5.
    bool ascii = true;
    const std::vector<bool> fix = IssuesToFix(issues, {});
    for (std::size_t i = 0; i < issues.size(); ++i) {
        const TItem& issue = issues[i];
        if (!fix[i] || IsFileCategory(issue.Category)) {
            continue;
        }
        ExportResult exported = issue.DeleteKey
                                    ? ExportKey(issue.RootKey, issue.Key)
                                    : ExportValue(issue.RootKey, issue.Key, issue.Value);
        if (!exported.problem.empty()) {
            script.unbacked.push_back({i, "cannot be backed up: " + exported.problem});
            continue;
        }
        ascii = ascii && exported.ascii;
        script.text += exported.text;
    }
    if (!ascii) {
        script.text = Version5Script(script.text);
    }
    return script;
}

std::string BackupScriptText(const std::vector<TItem>& issues) {
    return MakeBackupScript(issues).text;
}

WrittenBackup WriteBackup(const std::string& path, const std::vector<TItem>& issues) {
    // Two fixes within one second (or two programs) get the same time-stamped name; the file is
    // created only where none is, so the earlier backup stays restorable.
    constexpr int kMostNumbers = 1000;
    BackupScript script = MakeBackupScript(issues);
    WrittenBackup written{path, std::move(script.unbacked)};
    for (int number = 2; !WriteNewTextFile(written.path, script.text); ++number) {
        if (number > kMostNumbers) {
            throw Error("Cannot create file \"" + written.path + "\". " +
                        platform::Os().ErrorText(platform::kFileExists));
        }
        written.path = NumberedBackupPath(path, number);
    }
    return written;
}

int FixProgressPosition(std::size_t index, std::size_t count) {
    if (count == 0) {
        return 100;
    }
    const std::size_t scaled = index * 100;
    std::size_t position = scaled / count;
    const std::size_t twiceRest = (scaled % count) * 2;
    // Nearest integer, an exact half to the even neighbour.
    if (twiceRest > count || (twiceRest == count && position % 2 == 1)) {
        ++position;
    }
    return static_cast<int>(std::min<std::size_t>(position, 100));
}

namespace {

// Deletes the issue's entry; true when its key (DeleteKey) is gone afterwards.
bool DeleteRegistryIssue(const TItem& issue) {
    // The key is opened with full access even where one call from the root could delete it:
    // a key the user may only read must stay, and Wine lets such a key be deleted.
    RegistryAccess reg;
    const RegistryLocation location = RegistryLocation::OfIssue(issue);
    if (!reg.OpenAt(location)) {
        // Already gone, or no full access: passed over.
        return issue.DeleteKey && reg.OpenStatus() == platform::kFileNotFound;
    }
    if (!issue.DeleteKey) {
        reg.RemoveValue(issue.Value);
        return false;
    }
    if (reg.RemoveOpenKey()) {
        return true;
    }
    if (FindLastCharacter(location.Path(), "\\") != std::string_view::npos) {
        // Too long to name from the root in one path: delete it below its parent.
        if (reg.OpenAt(location.Parent())) {
            return reg.RemoveKey(location.Name());
        }
    }
    return false;
}

} // namespace

Deletions DeleteIssues(const std::vector<TItem>& issues,
                       const std::function<void(int position)>& progress,
                       const std::string& filesFolder, const std::vector<NotFixed>& leave) {
    FileKeeper keeper(filesFolder);
    const std::vector<bool> fix = IssuesToFix(issues, leave);
    // The keys this fix has deleted, kept only where a ticked dependent finding waits on them
    // (to be deleted after them, or to say which of them stays).
    bool anyDependent = false;
    for (std::size_t i = 0; i < issues.size() && !anyDependent; ++i) {
        anyDependent = issues[i].Selected != 0 && !issues[i].DependsOn.empty();
    }
    DependenceClosure removed;
    std::vector<bool> tried(issues.size(), false);
    Deletions done;
    for (std::size_t i = 0; i < issues.size(); ++i) {
        if (progress) {
            progress(FixProgressPosition(i, issues.size()));
        }
        const TItem& issue = issues[i];
        if (!fix[i]) {
            continue;
        }
        if (!issue.DependsOn.empty()) {
            continue; // after the keys it depends on
        }
        ++done.attempted;
        if (IsFileCategory(issue.Category)) {
            if (filesFolder.empty()) {
                RemoveFile(issue.Key + issue.Value);
            } else {
                keeper.Keep(issue.Key + issue.Value);
            }
        } else if (DeleteRegistryIssue(issue) && anyDependent) {
            removed.Remove(RegistryLocation::OfIssue(issue));
        }
    }
    // A dependent goes only once every key it depends on is gone by this fix: a key whose
    // deletion failed keeps what refers to it, as the entry still resolves. Every ticked
    // dependent waits, so that one kept can say which key stayed.
    std::vector<std::size_t> dependents;
    for (std::size_t i = 0; i < issues.size() && anyDependent; ++i) {
        if (issues[i].Selected != 0 && !issues[i].DependsOn.empty()) {
            removed.Wait(issues[i].DependsOn);
            dependents.push_back(i);
        }
    }
    SettleDependents(issues, removed, dependents, [&](std::size_t i) {
        if (!fix[i]) {
            return false; // left for a reason of its own
        }
        ++done.attempted;
        tried[i] = true;
        return DeleteRegistryIssue(issues[i]);
    });
    // Every ticked dependent not tried was kept with a key it depends on; those left for a
    // reason of their own (`leave`) are reported with that reason instead.
    std::vector<bool> left(issues.size(), false);
    for (const NotFixed& issue : leave) {
        if (issue.index < left.size()) {
            left[issue.index] = true;
        }
    }
    for (std::size_t entry = 0; entry < dependents.size(); ++entry) {
        const std::size_t i = dependents[entry];
        if (!tried[i] && !left[i]) {
            done.kept.push_back({i, removed.FirstKept(entry)});
        }
    }
    if (progress) {
        progress(100);
    }
    return done;
}

bool IssueEntryPresent(const TItem& issue) {
    if (IsFileCategory(issue.Category)) {
        return FileFound(issue.Key + issue.Value);
    }
    RegistryAccess reg;
    reg.SetAccess(platform::kKeyRead);
    if (!reg.OpenAt(RegistryLocation::OfIssue(issue))) {
        return reg.OpenStatus() != platform::kFileNotFound; // there, but not to be read
    }
    return issue.DeleteKey || reg.HasValue(issue.Value);
}

std::string NotFixedEntryText(const TItem& issue) {
    if (IsFileCategory(issue.Category) || issue.DeleteKey) {
        return issue.KeyText;
    }
    return issue.KeyText + " \"" + issue.Value + "\"";
}

const KeptDependent* KeptDependentAt(const std::vector<KeptDependent>& kept, std::size_t index) {
    // In list order, as DeleteIssues gives them.
    const auto at = std::lower_bound(
        kept.begin(), kept.end(), index,
        [](const KeptDependent& k, std::size_t wanted) { return k.index < wanted; });
    return at == kept.end() || at->index != index ? nullptr : &*at;
}

std::string NotFixedSummary(const std::vector<TItem>& issues, const std::vector<NotFixed>& notFixed,
                            std::size_t lines, const std::string& headline) {
    std::string text = headline.empty()
                           ? std::to_string(notFixed.size()) +
                                 (notFixed.size() == 1 ? " issue was" : " issues were") +
                                 " not fixed: nothing of them was deleted."
                           : headline;
    text += "\r\n";
    for (std::size_t i = 0; i < notFixed.size() && i < lines; ++i) {
        text += "\r\n" + NotFixedEntryText(issues[notFixed[i].index]) + ": " + notFixed[i].reason;
    }
    if (notFixed.size() > lines) {
        text += "\r\n...";
    }
    return text;
}

FixResult FixIssues(const std::vector<TItem>& issues, const std::optional<std::string>& backupPath,
                    const std::function<void(int position)>& progress) {
    FixResult result;
    // Nothing ticked: nothing to delete and nothing to back up, so no empty backup is written.
    if (std::none_of(issues.begin(), issues.end(),
                     [](const TItem& issue) { return issue.Selected != 0; })) {
        if (progress) {
            progress(100);
        }
        return result;
    }
    if (backupPath) {
        WrittenBackup written = WriteBackup(*backupPath, issues); // throws before any deletion
        result.backupPath = std::move(written.path);
        result.notFixed = std::move(written.unbacked);
    }
    Deletions done = DeleteIssues(issues, progress,
                                  result.backupPath ? BackupFilesFolder(*result.backupPath) : "",
                                  result.notFixed);
    result.attempted = done.attempted;
    result.kept = std::move(done.kept);
    return result;
}

std::vector<AfterFix> ReadFixOutcome(const std::vector<TItem>& issues, const FixResult& fixed) {
    std::vector<bool> unbacked(issues.size(), false);
    for (const NotFixed& issue : fixed.notFixed) {
        if (issue.index < unbacked.size()) {
            unbacked[issue.index] = true;
        }
    }
    std::vector<AfterFix> outcome;
    outcome.reserve(issues.size());
    for (std::size_t i = 0; i < issues.size(); ++i) {
        if (!IssueEntryPresent(issues[i])) {
            outcome.push_back(AfterFix::Removed);
        } else if (issues[i].Selected == 0) {
            outcome.push_back(AfterFix::Unticked);
        } else if (unbacked[i]) {
            outcome.push_back(AfterFix::NotBackedUp);
        } else if (KeptDependentAt(fixed.kept, i) != nullptr) {
            outcome.push_back(AfterFix::KeptDependent);
        } else {
            outcome.push_back(AfterFix::CouldNotRemove);
        }
    }
    return outcome;
}

} // namespace mendrake
