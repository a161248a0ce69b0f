// MUI-cache entries of programs that are gone (category 12).
#include "engine/algorithm_unit.h"
#include "engine/common_unit.h"
#include "engine/issue_model.h"
#include "engine/registry/registry_access.h"
#include "engine/paths/scanner_paths.h"

namespace mendrake {

void ScanMuiCache(AnalysisRun& run) {
    const UserScope& user = run.User();
    const std::string key = user.Key("\\Software\\Microsoft\\Windows\\ShellNoRoam\\MuiCache");
    RegistryAccess reg(run);
    reg.SetRoot(user.root);
    if (!reg.Open(key)) {
        return;
    }
    for (const std::string& name : reg.ValueNames()) {
        // The name is the program path; names without a drive ("@shell32.dll,-1") are not paths.
        // A name written with environment references is tested where they lead; one that names
        // a variable that is not set can't be judged.
        const std::optional<std::string> path = ExpandedReferences(name, RegistryView::Native);
        if (path && FileMissingWithDrive(run, *path)) {
            run.Append(
                TItem{.Category = kMuiCacheCategory,
                      .Kind = 0,
                      .Problem = kProblemMissingMuiReference,
                      .Data = *path,
                      .KeyText = RegistryLocation{user.root, key, RegistryView::Native}.ShortName(),
                      .RootKey = user.root,
                      .Key = key,
                      .Value = name,
                      .ValueData = TextIfString(reg, name),
                      .Evidence = {Tested(kTestedFile, name, kAnswerAbsent, *path)}});
        }
    }
}

} // namespace mendrake
