// The category tree: filled from Levels, a check mark per node (state image 1 ticked,
// 2 unticked), the click rules that carry a change down to the children and up to the
// ancestors, and the captions with the number of issues of each node. Nodes are visited by flat
// index in tree order, as the analysis visits them.
#pragma once

#include "engine/issue_model.h"
#include "widgets/gdi.h"

#include <windows.h>

#include <commctrl.h>

#include <cstdint>
#include <functional>
#include <set>

namespace mendrake {

class CategoryTreePane {
  public:
    CategoryTreePane() = default;
    CategoryTreePane(const CategoryTreePane&) = delete;
    CategoryTreePane& operator=(const CategoryTreePane&) = delete;

    // The tree control in `parent`, with the design's root node: "All", icon 0, ticked, no
    // children yet.
    void Create(HWND parent);
    // The root node stands for RootLevel, the categories of Levels go below it, every node
    // ticked and expanded.
    void Fill();
    // The font, the indent and the pictures of `dpi`.
    void ScaleTo(int dpi);
    // The control's width that shows every caption with a count of five digits without a
    // horizontal scroll bar, with room for a vertical one.
    int WidthForCaptions() const;

    int NodeCount() const;
    HTREEITEM NodeAt(int index) const; // flat index in tree order
    HTREEITEM ParentOf(HTREEITEM node) const;
    int StateIndex(HTREEITEM node) const; // 1 ticked, 2 unticked
    void SetStateIndex(HTREEITEM node, int state);
    const TLevel* LevelOf(HTREEITEM node) const;
    // The selected node, or null.
    HTREEITEM SelectedNode() const;
    // The category of the node at flat `index` when that node is ticked, else null.
    const TLevel* TickedCategoryAt(int index) const;

    void fill_issues(HTREEITEM node);
    void set_child(HTREEITEM node, bool ticked);
    void set_parent(HTREEITEM node);
    void reset_parent(HTREEITEM node);
    void ItemsHTMLTreeviewClick();

    // The caption of each node with its number of issues ("Fonts (3)"), or the plain names.
    // `scanned` are the categories the last run scanned to their end: a node none of whose
    // categories was scanned shows no count.
    void ShowCounts(bool withCounts, const std::set<std::int32_t>& scanned);
    bool CountsShown() const { return countsShown_; }

    // Answers the tree's notifications; true when `header` came from the tree.
    bool HandleNotify(const NMHDR& header, LRESULT& result);
    // The user selected another node.
    std::function<void(HTREEITEM node)> OnSelect;

    HWND ItemsHTMLTreeview = nullptr;
    widgets::ImageList ImageList, CheckboxImageList;

  private:
    int Scale(int designPixels) const { return widgets::Scale(designPixels, dpi_); }

    int dpi_ = 96;
    widgets::Font font_;
    bool countsShown_ = false; // the captions carry their counts
};

} // namespace mendrake
