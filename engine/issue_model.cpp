#include "engine/issue_model.h"

namespace mendrake {

std::vector<TItem> Issues;

bool is_child(std::int32_t parent, std::int32_t child) {
    bool found = false;
    std::int32_t parentOfChild = 0;
    for (const TLevel& level : Levels) {
        if (level.Id == child) {
            found = true;
            parentOfChild = level.ParentId; // the last matching row counts
        }
    }
    return found && parentOfChild == parent;
}

bool CategoryShows(const TLevel& level, std::int32_t category) {
    if (level.ParentId == RootLevel.ParentId) { // the root node lists everything
        return true;
    }
    if (level.HasScanner != 0) {
        return category == level.Id;
    }
    return category == level.Id || is_child(level.Id, category);
}

bool CategoryShows(const TLevel& level, const TItem& issue) {
    return CategoryShows(level, issue.Category);
}

const TProblemKind* ProblemKindOf(const TItem& issue) {
    for (const TProblemKind& kind : ProblemKinds) {
        if (issue.Problem == kind.Problem) {
            return &kind;
        }
    }
    return nullptr;
}

Certainty CertaintyOf(const TItem& issue) {
    const TProblemKind* kind = ProblemKindOf(issue);
    return kind == nullptr ? Certainty::Direct : kind->Sureness;
}

const char* CertaintyName(Certainty certainty) {
    return certainty == Certainty::Direct ? "direct" : "inferred";
}

std::string IssueBlock(const TItem& issue) {
    std::string block;
    block.reserve(160 + issue.Problem.size() + issue.Data.size() + issue.KeyText.size() +
                  issue.Key.size() + issue.Value.size() + issue.ValueData.size());
    block += issue.Selected != 0 ? "Selected: Yes\r\n" : "Selected: No\r\n";
    block += "Issue: " + std::to_string(issue.Category) + "," + std::to_string(issue.Kind) + "\r\n";
    block += "uProblem: " + issue.Problem + "\r\n";
    block += "uData: " + issue.Data + "\r\n";
    block += "uKey: " + issue.KeyText + "\r\n";
    block += "Section: " + std::to_string(issue.RootKey) + "\r\n";
    block += "Key: " + issue.Key + "\r\n";
    block += "Value: " + issue.Value + "\r\n";
    block += "Data: " + issue.ValueData + "\r\n";
    block += issue.DeleteKey ? "Delete Key: Yes\r\n" : "Delete Key: No\r\n";
    block += "\r\n";
    return block;
}

} // namespace mendrake
