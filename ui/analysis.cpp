// The analysis as the window shows it: the button that starts and stops it, the live line and
// the progress while it runs, and its end.
//
// The scanners run on a worker thread, one category per job (AnalysisAndFix): the window starts
// the job of the next ticked category, keeps answering while it runs, and takes the job's
// findings into Issues when it has ended. So a mark changed in the tree during a run still
// counts for the categories the run has yet to come to, and Issues is only ever touched on the
// window's thread.
#include "ui/main_unit.h"

#include "engine/error.h"
#include "settings/exclusion_unit.h"
#include "ui/texts.h"

namespace mendrake {

namespace {

// "574 issues found", with the findings the exclusion list kept out when there were any.
std::string FoundText(std::size_t found, std::size_t excluded = 0) {
    std::string text =
        Text(found == 1 ? IDS_ISSUE_FOUND : IDS_ISSUES_FOUND, {std::to_string(found)});
    if (excluded > 0) {
        text = Text(IDS_FOUND_EXCLUDED, {text, std::to_string(excluded)});
    }
    return text;
}

} // namespace

void T_mainForm::SetButtons(bool analyse, bool fix, bool save) {
    AnalyseAdvToolButton.SetEnabled(analyse);
    FixAdvToolButton.SetEnabled(fix);
    SaveAdvToolButton.SetEnabled(save);
}

void T_mainForm::FollowWorker() {
    SetTimer(hwnd_, kLiveTimer, kLiveInterval, nullptr);
}

void T_mainForm::AnalyseAdvToolButtonClick() {
    if (work_.Running() == AnalysisAndFix::Work::Analysis) {
        StopAnalysis(); // the button reads "Stop" during a run
        return;
    }
    ListPane.Clear();
    Issues.clear();
    ShowCounts(false);
    SetButtons(false, false, false);
    AdvOfficeStatusBar.SetProgressMax(100);
    AdvOfficeStatusBar.SetProgressPosition(0);
    AdvOfficeStatusBar.SetProgressNote("");

    // The stored exclusion list keeps its entries out of Issues. A value that cannot be read
    // is shown once, and the run goes on without a list.
    std::vector<std::string> excluded;
    try {
        excluded = Exclusions();
    } catch (const Error& e) {
        prompts_.Message(hwnd_, e.what(), Text(IDS_TITLE_ERROR), MB_ICONERROR);
        if (closePending_) {
            // The window was closed while the message was up: no run starts, and the window
            // closes as this handler ends.
            AnalyseAdvToolButton.SetEnabled(true);
            return;
        }
    }
    work_.StartAnalysis(excluded, {TreePane.NodeCount(),
                                   [this](int node) { return TreePane.TickedCategoryAt(node); }});
    AnalyseAdvToolButton.SetText(Text(IDS_STOP));
    AnalyseAdvToolButton.SetEnabled(true);
    StartNextCategory();
}

void T_mainForm::StartNextCategory() {
    if (!work_.ScanNextCategory()) {
        FinishAnalysis(false);
        return;
    }
    UpdateLiveLine();
    FollowWorker();
}

void T_mainForm::StopAnalysis() {
    work_.StopAnalysis();
    AnalyseAdvToolButton.SetEnabled(false); // until the worker has ended
}

void T_mainForm::WorkerEnded() {
    if (!work_.JobEnded()) {
        return;
    }
    KillTimer(hwnd_, kLiveTimer);
    const JobEnd ended = work_.TakeEnded();
    switch (ended.kind) {
    case JobEnd::Kind::FixEnded:
    case JobEnd::Kind::FixFailed:
        FinishFix(ended);
        return;
    case JobEnd::Kind::AnalysisFailed:
        // The issues found so far stay in Issues, the list is not rebuilt, and no fix or log is
        // offered; a new analysis is.
        AnalyseAdvToolButton.SetText(Text(IDS_ANALYSE));
        SetButtons(true, false, false);
        ShowLive(nullptr);
        throw Error(ended.error);
    case JobEnd::Kind::AnalysisStopped:
        FinishAnalysis(true);
        return;
    case JobEnd::Kind::CategoryScanned:
        break;
    }
    AdvOfficeStatusBar.SetProgressPosition(ended.progress);
    AdvOfficeStatusBar.RepaintNow();
    RefreshShownKeepingSelection();
    StartNextCategory();
}

void T_mainForm::FinishAnalysis(bool stopped) {
    KillTimer(hwnd_, kLiveTimer);
    const AnalysisEnd end = work_.EndAnalysis();
    AnalyseAdvToolButton.SetText(Text(IDS_ANALYSE));
    if (stopped) {
        ShowLive([] { return Text(IDS_LIVE_STOPPED); });
        // The bar stays where the run got to and says in which category it ended.
        AdvOfficeStatusBar.SetProgressNote(
            Text(IDS_STOPPED_IN, {end.lastCategory ? CategoryText(*end.lastCategory) : ""}));
    } else if (end.nothingRan) {
        AdvOfficeStatusBar.SetProgressPosition(100);
        ShowLive(nullptr);
    } else {
        AdvOfficeStatusBar.SetProgressPosition(100);
        ShowLive([found = Issues.size(), excluded = end.excluded] {
            return FoundText(found, excluded);
        });
    }
    if (end.nothingRan && !stopped) {
        prompts_.Message(hwnd_, Text(IDS_NO_ISSUES_SELECTED), Text(IDS_TITLE_ERROR), MB_ICONERROR);
    } else if (!Issues.empty()) {
        FixAdvToolButton.SetEnabled(true);
        SaveAdvToolButton.SetEnabled(true);
    }
    ItemsHTMLTreeviewChange(TreePane.NodeAt(0));
    if (!end.nothingRan) {
        ShowCounts(true);
    }
    AnalyseAdvToolButton.SetEnabled(true);
}

void T_mainForm::UpdateLiveLine() {
    if (work_.Running() == AnalysisAndFix::Work::Analysis) {
        ShowLive([this] {
            // The run's count takes in the findings of the category still being scanned.
            const TLevel* category = work_.Category();
            return Text(IDS_LIVE_SCANNING,
                        {category ? CategoryText(*category) : "", FoundText(work_.Found())});
        });
    } else if (work_.Running() == AnalysisAndFix::Work::Fix) {
        AdvOfficeStatusBar.SetProgressPosition(work_.FixProgress());
    }
}

// The rows of the selected node again, after Issues changed.
void T_mainForm::RefreshShown() {
    HTREEITEM selected = TreePane.SelectedNode();
    ItemsHTMLTreeviewChange(selected ? selected : TreePane.NodeAt(0));
}

void T_mainForm::RefreshShownKeepingSelection() {
    ListPane.KeepSelectionAcross([this] { RefreshShown(); });
}

void T_mainForm::ItemsHTMLTreeviewChange(HTREEITEM node) {
    if (node == TreePane.NodeAt(0)) {
        ListPane.ShowAllIssues();
    } else {
        ListPane.ShowIssuesOf(TreePane.LevelOf(node));
    }
}

void T_mainForm::ShowCounts(bool withCounts) {
    TreePane.ShowCounts(withCounts, work_.ScannedCategories());
}

void T_mainForm::IssuesRemoved() {
    RefreshShown();
    if (TreePane.CountsShown()) {
        ShowCounts(true);
    }
    if (Issues.empty()) {
        FixAdvToolButton.SetEnabled(false);
        SaveAdvToolButton.SetEnabled(false);
    }
}

} // namespace mendrake
