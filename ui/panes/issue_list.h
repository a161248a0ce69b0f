// The issue list: a virtual list whose row r shows Issues[ShownIssues[r]] with a check box, the
// filter by category behind ShownIssues, sorting by a column, typing to find a row, several rows
// selected, the context menu and its commands, and the evidence pane below the list that says
// why the focused row is reported.
#pragma once

#include "engine/issue_model.h"
#include "ui/dialogs/prompts.h"
#include "widgets/gdi.h"
#include "widgets/panel.h"
#include "widgets/virtual_list_view.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace mendrake {

// Row r of the issue list shows Issues[ShownIssues[r]]; alive for the whole program run.
extern std::vector<std::int32_t> ShownIssues;

class IssueListPane {
  public:
    explicit IssueListPane(Prompts& prompts) : prompts_(prompts) {}
    IssueListPane(const IssueListPane&) = delete;
    IssueListPane& operator=(const IssueListPane&) = delete;

    // The list and, docked below it, the evidence pane, in `host`; `owner` is the window whose
    // messages and menus the pane's commands show. `dpi` sizes the columns.
    void Create(widgets::Panel& host, HWND owner, int dpi);
    // The pictures and the evidence pane's height of `dpi`, and `font` for both controls.
    void ScaleTo(int dpi, HFONT font);
    // The column captions, the evidence and the problem texts again in the window's language.
    void ApplyTexts();

    // The rows of every issue, or of the issues `category` shows (none for null), unsorted
    // only when no column was chosen; nothing selected.
    void ShowAllIssues();
    void ShowIssuesOf(const TLevel* category);
    // No rows, and no sort order.
    void Clear();
    // Runs `refill`, which rebuilds the rows after issues were added behind those there: the
    // rows the user selected are selected again wherever the list now shows them.
    void KeepSelectionAcross(const std::function<void()>& refill);
    // The problem column at the width measured last, within what the list's width allows.
    void PlaceProblemColumn();

    void AdvListViewData(int row, widgets::ListRow& content);
    void AdvListViewLeftClickCell(int row, int column, POINT point);
    bool AdvListViewKeyDown(UINT key);
    void AdvListViewContextMenu(POINT screen);
    void AdvListViewColumnClick(int column);
    int AdvListViewFindRow(int start, const std::string& text) const;

    void ToggleSelectedTicks();
    void TickShown(bool ticked);
    // After the user ticked or unticked rows: references follow what they wait on.
    void TicksChanged();
    // The evidence of the issue behind `row` in the pane below the list (nothing for -1).
    void ShowEvidenceOf(int row);
    // The whole evidence of the first selected issue, in a message the user can copy.
    void ShowWhyReported();
    void CopySelected();
    void OpenInRegistryEditor();
    void OpenFileLocation();
    void ExcludeSelected();
    void ShowExclusions();
    void SortShown();
    // The issues behind the selected rows, in row order.
    std::vector<TItem*> SelectedIssues();
    int SortColumn() const { return sortColumn_; }
    bool SortAscending() const { return sortAscending_; }

    // What the pane asks of its window. Guard runs an event that arrives through the list's own
    // window procedure as the window runs its handlers (an error ends it in an error box).
    std::function<void(const std::function<void()>& handler)> Guard;
    // The window works on Issues: the context menu waits.
    std::function<bool()> Busy;
    // Issues lost entries (excluded): what counts or offers them follows.
    std::function<void()> OnIssuesRemoved;

    widgets::VirtualListView AdvListView;
    // Below the list: why the focused row is reported (read-only, its text can be copied).
    HWND EvidencePane = nullptr;
    widgets::ImageList CheckboxImageList;

  private:
    int Scale(int designPixels) const { return widgets::Scale(designPixels, dpi_); }
    // The rows of ShownIssues, sorted, nothing selected.
    void ShowRows();
    // The problem column as wide as the longest problem text of the rows shown, within reason.
    void FitProblemColumn();
    void Guarded(const std::function<void()>& handler);

    Prompts& prompts_;
    HWND owner_ = nullptr;
    widgets::Panel* host_ = nullptr;
    int dpi_ = 96;
    int problemWidth_ = 0; // the longest problem text of the rows shown, in screen pixels
    int sortColumn_ = -1;  // the column the shown rows are sorted by, -1 for none
    bool sortAscending_ = true;
};

} // namespace mendrake
