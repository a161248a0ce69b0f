// The issue list's rows: made in their pane, filtered by category, their check boxes, the width
// of the problem column, and the evidence of the focused row.
#include "ui/panes/issue_list.h"

#include "repair/default_ticks.h"
#include "ui/images.h"
#include "ui/texts.h"
#include "widgets/redraw_off.h"

#include <algorithm>
#include <set>

namespace mendrake {

std::vector<std::int32_t> ShownIssues;

namespace {

// The issue behind a list row, or nothing when the row is outside ShownIssues or Issues.
TItem* IssueOfRow(int row) {
    if (row < 0 || static_cast<std::size_t>(row) >= ShownIssues.size()) {
        return nullptr;
    }
    const std::int32_t k = ShownIssues[static_cast<std::size_t>(row)];
    if (k < 0 || static_cast<std::size_t>(k) >= Issues.size()) {
        return nullptr;
    }
    return &Issues[static_cast<std::size_t>(k)];
}

} // namespace

void IssueListPane::Create(widgets::Panel& host, HWND owner, int dpi) {
    host_ = &host;
    owner_ = owner;
    dpi_ = dpi;
    // The evidence pane takes the bottom of the panel, the list the rest.
    EvidencePane = CreateWindowExA(WS_EX_CLIENTEDGE, "EDIT", "",
                                   WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_READONLY |
                                       ES_AUTOVSCROLL,
                                   0, 0, 0, 0, host.hwnd(), nullptr, nullptr, nullptr);
    host.Layout().Add(EvidencePane, widgets::Dock::Bottom);
    AdvListView.Create(host.hwnd());
    host.Layout().Add(AdvListView.hwnd(), widgets::Dock::Client);
    // The captions come with the rest of the texts (ApplyTexts), the problem column's width
    // with the problems shown (PlaceProblemColumn).
    AdvListView.AddColumn("", Scale(165), false);
    AdvListView.AddColumn("", 0, true);
    AdvListView.AddColumn("", 0, true);
    AdvListView.AddColumn("", 0, false);
    AdvListView.OnData = [this](int row, widgets::ListRow& content) {
        AdvListViewData(row, content);
    };
    AdvListView.OnLeftClickCell = [this](int row, int column, POINT point) {
        AdvListViewLeftClickCell(row, column, point);
    };
    // These arrive through the list's own window procedure: guarded like the window's handlers.
    AdvListView.OnKeyDown = [this](UINT key) {
        bool taken = false;
        Guarded([&] { taken = AdvListViewKeyDown(key); });
        return taken;
    };
    AdvListView.OnContextMenu = [this](POINT screen) {
        Guarded([&] { AdvListViewContextMenu(screen); });
    };
    AdvListView.OnColumnClick = [this](int column) { AdvListViewColumnClick(column); };
    AdvListView.OnFocusChange = [this](int row) { Guarded([&] { ShowEvidenceOf(row); }); };
    AdvListView.OnFindRow = [this](int start, const std::string& text) {
        return AdvListViewFindRow(start, text);
    };
}

void IssueListPane::Guarded(const std::function<void()>& handler) {
    if (Guard) {
        Guard(handler);
    } else {
        handler();
    }
}

void IssueListPane::ScaleTo(int dpi, HFONT font) {
    dpi_ = dpi;
    // The new check marks go to the list before the old ones are deleted.
    widgets::ImageList marks = MakeCheckMarks(dpi_);
    AdvListView.SetFont(font);
    SendMessageA(EvidencePane, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    AdvListView.SetStateImages(marks.get());
    CheckboxImageList = std::move(marks);
    host_->Layout().SetSizeOf(EvidencePane, Scale(52));
}

void IssueListPane::ApplyTexts() {
    ShowEvidenceOf(AdvListView.FocusedRow());
    AdvListView.SetColumnText(0, Text(IDS_COLUMN_PROBLEM));
    AdvListView.SetColumnText(1, Text(IDS_COLUMN_DATA));
    AdvListView.SetColumnText(2, Text(IDS_COLUMN_KEY));
    FitProblemColumn();
    AdvListView.Repaint(); // the problem texts of the rows
}

void IssueListPane::ShowAllIssues() {
    ShownIssues.clear();
    for (std::size_t k = 0; k < Issues.size(); ++k) {
        ShownIssues.push_back(static_cast<std::int32_t>(k));
    }
    ShowRows();
}

void IssueListPane::ShowIssuesOf(const TLevel* category) {
    ShownIssues.clear();
    for (std::size_t k = 0; category && k < Issues.size(); ++k) {
        if (CategoryShows(*category, Issues[k])) {
            ShownIssues.push_back(static_cast<std::int32_t>(k));
        }
    }
    ShowRows();
}

void IssueListPane::ShowRows() {
    SortShown();
    const widgets::RedrawOff quiet(AdvListView.hwnd());
    AdvListView.SelectNone();
    AdvListView.SetRowCount(static_cast<int>(ShownIssues.size()));
    FitProblemColumn();
}

void IssueListPane::Clear() {
    AdvListView.Clear();
    ShownIssues.clear();
    sortColumn_ = -1;
    AdvListView.SetSortArrow(-1, true);
}

// The issues join Issues behind the ones there: the positions in Issues of the rows the user
// selected stay valid, and those rows are selected again wherever the rebuilt (and perhaps
// sorted) list now shows them.
void IssueListPane::KeepSelectionAcross(const std::function<void()>& refill) {
    std::set<std::int32_t> selected;
    for (int row : AdvListView.SelectedRows()) {
        if (row >= 0 && static_cast<std::size_t>(row) < ShownIssues.size()) {
            selected.insert(ShownIssues[static_cast<std::size_t>(row)]);
        }
    }
    const int focusedRow = AdvListView.FocusedRow();
    const std::int32_t focused =
        focusedRow >= 0 && static_cast<std::size_t>(focusedRow) < ShownIssues.size()
            ? ShownIssues[static_cast<std::size_t>(focusedRow)]
            : -1;
    refill();
    if (selected.empty() && focused < 0) {
        return;
    }
    std::vector<int> rows;
    int focusRow = -1;
    for (std::size_t row = 0; row < ShownIssues.size(); ++row) {
        if (selected.count(ShownIssues[row]) != 0) {
            rows.push_back(static_cast<int>(row));
        }
        if (ShownIssues[row] == focused) {
            focusRow = static_cast<int>(row);
        }
    }
    AdvListView.SelectRows(rows, focusRow);
}

void IssueListPane::FitProblemColumn() {
    // Each distinct problem is measured once: the rows repeat a few dozen texts.
    std::set<std::string> problems;
    for (std::int32_t k : ShownIssues) {
        if (k >= 0 && static_cast<std::size_t>(k) < Issues.size()) {
            problems.insert(Issues[static_cast<std::size_t>(k)].Problem);
        }
    }
    problemWidth_ = AdvListView.TextWidth(Text(IDS_COLUMN_PROBLEM));
    for (const std::string& problem : problems) {
        problemWidth_ = std::max(problemWidth_, AdvListView.TextWidth(ProblemText(problem)));
    }
    PlaceProblemColumn();
}

void IssueListPane::PlaceProblemColumn() {
    int box = 0, boxHeight = 0;
    ImageList_GetIconSize(CheckboxImageList.get(), &box, &boxHeight);
    // The design's width at least; at most two fifths of the list, so that the data and the
    // key keep room (the tip over a row shows the whole of a problem cut there).
    RECT list{};
    GetClientRect(AdvListView.hwnd(), &list);
    const int design = Scale(165);
    const int most = std::max(design, static_cast<int>(list.right) * 2 / 5);
    AdvListView.SetColumnWidth(0, std::clamp(problemWidth_ + box + Scale(16), design, most));
}

std::vector<TItem*> IssueListPane::SelectedIssues() {
    std::vector<TItem*> issues;
    for (int row : AdvListView.SelectedRows()) {
        if (TItem* issue = IssueOfRow(row)) {
            issues.push_back(issue);
        }
    }
    return issues;
}

void IssueListPane::AdvListViewData(int row, widgets::ListRow& content) {
    if (AdvListView.RowCount() <= 0) {
        return;
    }
    const TItem* issue = IssueOfRow(row);
    if (!issue) {
        return;
    }
    content.stateImage = issue->Selected != 0 ? 1 : 0;
    content.caption = ProblemText(issue->Problem);
    content.subItems = {issue->Data, issue->KeyText};
}

void IssueListPane::AdvListViewLeftClickCell(int row, int column, POINT point) {
    // The check box is the 20-pixel zone at the left edge of the "Problem" column.
    if (row >= 0 && column == 0 && point.x < Scale(20)) {
        if (TItem* issue = IssueOfRow(row)) {
            issue->Selected = issue->Selected == 1 ? 0 : 1;
            TickDependents(Issues);
        }
    }
    AdvListView.Repaint();
}

void IssueListPane::ShowEvidenceOf(int row) {
    const TItem* issue = row >= 0 ? IssueOfRow(row) : nullptr;
    SetWindowTextA(EvidencePane, issue != nullptr ? EvidenceText(*issue).c_str() : "");
}

} // namespace mendrake
