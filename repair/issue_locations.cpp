#include "repair/issue_locations.h"

#include "engine/paths/ansi_text.h"
#include "engine/common_unit.h"
#include "engine/registry/registry_location.h"

namespace mendrake {

std::string RegistryEditorPath(const TItem& issue) {
    if (IsFileCategory(issue.Category) || platform::RootOf(issue.RootKey) == nullptr) {
        return {};
    }
    RegistryLocation location{issue.RootKey, std::string(WithoutTrailingBackslashes(issue.Key)),
                              RegistryView::Native};
    if (!location.key.empty() && location.key.front() != '\\') {
        location.key.insert(location.key.begin(), '\\');
    }
    return "Computer\\" + location.LongName();
}

std::string RowsAsText(const std::vector<const TItem*>& issues) {
    std::string text;
    for (const TItem* issue : issues) {
        text += issue->Problem + "\t" + issue->Data + "\t" + issue->KeyText + "\r\n";
    }
    return text;
}

namespace {

std::string JoinPath(const std::string& folder, const std::string& name) {
    if (folder.empty() || WithoutTrailingBackslashes(folder).size() < folder.size()) {
        return folder + name;
    }
    return folder + "\\" + name;
}

} // namespace

std::string ExclusionEntry(const TItem& issue) {
    if (IsFileCategory(issue.Category)) {
        return JoinPath(issue.KeyText, issue.Value);
    }
    if (!issue.DeleteKey && !issue.Value.empty()) {
        return JoinPath(issue.KeyText, issue.Value);
    }
    return issue.KeyText;
}

std::string FileLocationOf(const TItem& issue) {
    if (IsFileCategory(issue.Category)) {
        return JoinPath(issue.Key, issue.Value);
    }
    return DrivePart(issue.Data).empty() ? std::string() : issue.Data;
}

} // namespace mendrake
