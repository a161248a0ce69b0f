#include "ui/panes/category_tree.h"

#include "ui/images.h"
#include "ui/texts.h"
#include "widgets/control.h"
#include "widgets/redraw_off.h"
#include "widgets/wide_text.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

namespace mendrake {

namespace {

constexpr int kTicked = 1;
constexpr int kUnticked = 2;

struct CategoryCount {
    std::size_t all = 0;
    std::size_t inferred = 0;
};

// The issues of each category, counted in one pass: the tree's nodes then add up the categories
// they show instead of each walking every issue.
std::map<std::int32_t, CategoryCount> CountsByCategory() {
    std::map<std::int32_t, CategoryCount> counts;
    for (const TItem& issue : Issues) {
        CategoryCount& count = counts[issue.Category];
        ++count.all;
        if (CertaintyOf(issue) == Certainty::Inferred) {
            ++count.inferred;
        }
    }
    return counts;
}

// Whether the node of `level` has a count worth showing after the last run: a category that
// never ran (or was cut off before it found anything) has none, as "(0)" would read as
// "scanned, clean".
bool CountKnown(const TLevel& level, const std::set<std::int32_t>& scanned) {
    if (level.HasScanner != 0) {
        return scanned.count(level.Id) != 0;
    }
    // The root and the groups: known when any category they list was scanned to its end.
    return std::any_of(scanned.begin(), scanned.end(), [&](std::int32_t category) {
        return level.ParentId == RootLevel.ParentId || category == level.Id ||
               is_child(level.Id, category);
    });
}

} // namespace

void CategoryTreePane::Create(HWND parent) {
    ItemsHTMLTreeview = widgets::CreateChild(
        WC_TREEVIEWA, "", TVS_HASBUTTONS | TVS_HASLINES | TVS_SHOWSELALWAYS | WS_TABSTOP, parent,
        0);
    TVINSERTSTRUCTA insert{};
    insert.hParent = TVI_ROOT;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_STATE;
    const std::string all = CategoryText(RootLevel);
    insert.item.pszText = const_cast<char*>(all.c_str());
    insert.item.state = INDEXTOSTATEIMAGEMASK(kTicked);
    insert.item.stateMask = TVIS_STATEIMAGEMASK;
    SendMessageA(ItemsHTMLTreeview, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert));
}

void CategoryTreePane::Fill() {
    HTREEITEM root = NodeAt(0);
    TVITEMA item{};
    item.mask = TVIF_PARAM;
    item.hItem = root;
    item.lParam = reinterpret_cast<LPARAM>(&RootLevel);
    SendMessageA(ItemsHTMLTreeview, TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&item));
    fill_issues(root);
    for (int i = 0; i < NodeCount(); ++i) {
        SendMessageA(ItemsHTMLTreeview, TVM_EXPAND, TVE_EXPAND,
                     reinterpret_cast<LPARAM>(NodeAt(i)));
    }
}

void CategoryTreePane::ScaleTo(int dpi) {
    dpi_ = dpi;
    // The new font and pictures go to the control before the old ones are deleted.
    widgets::Font font = widgets::MakeFont("Tahoma", 13, dpi_);
    widgets::ImageList icons = MakeTreeIcons(dpi_);
    widgets::ImageList marks = MakeCheckMarks(dpi_);
    SendMessageA(ItemsHTMLTreeview, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), TRUE);
    SendMessageA(ItemsHTMLTreeview, TVM_SETINDENT, static_cast<WPARAM>(Scale(20)), 0);
    SendMessageA(ItemsHTMLTreeview, TVM_SETIMAGELIST, TVSIL_NORMAL,
                 reinterpret_cast<LPARAM>(icons.get()));
    SendMessageA(ItemsHTMLTreeview, TVM_SETIMAGELIST, TVSIL_STATE,
                 reinterpret_cast<LPARAM>(marks.get()));
    font_ = std::move(font);
    ImageList = std::move(icons);
    CheckboxImageList = std::move(marks);
}

int CategoryTreePane::WidthForCaptions() const {
    HDC dc = GetDC(ItemsHTMLTreeview);
    HGDIOBJ old = SelectObject(dc, font_.get());
    const int scrolled = GetScrollPos(ItemsHTMLTreeview, SB_HORZ);
    int needed = 0;
    for (int i = 0; i < NodeCount(); ++i) {
        HTREEITEM node = NodeAt(i);
        const TLevel* level = i == 0 ? &RootLevel : LevelOf(node);
        if (!level) {
            continue;
        }
        // TVM_GETITEMRECT takes the item's handle in the rectangle it fills.
        RECT text{};
        std::memcpy(&text, &node, sizeof node);
        if (!SendMessageA(ItemsHTMLTreeview, TVM_GETITEMRECT, TRUE,
                          reinterpret_cast<LPARAM>(&text))) {
            continue;
        }
        const std::wstring caption = widgets::WideFromAnsi(CategoryText(*level) + " (00000)");
        SIZE size{};
        GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &size);
        // The item's text rectangle has a few pixels of padding on each side.
        needed = std::max(needed, static_cast<int>(text.left) + scrolled +
                                      static_cast<int>(size.cx) + Scale(8));
    }
    SelectObject(dc, old);
    ReleaseDC(ItemsHTMLTreeview, dc);

    RECT outer{}, inner{};
    GetWindowRect(ItemsHTMLTreeview, &outer);
    GetClientRect(ItemsHTMLTreeview, &inner);
    const int borders = static_cast<int>((outer.right - outer.left) - inner.right);
    return needed + borders + widgets::MetricForDpi(SM_CXVSCROLL, dpi_);
}

int CategoryTreePane::NodeCount() const {
    return static_cast<int>(SendMessageA(ItemsHTMLTreeview, TVM_GETCOUNT, 0, 0));
}

HTREEITEM CategoryTreePane::NodeAt(int index) const {
    auto next = [this](HTREEITEM node, UINT relation) {
        return reinterpret_cast<HTREEITEM>(SendMessageA(ItemsHTMLTreeview, TVM_GETNEXTITEM,
                                                        relation, reinterpret_cast<LPARAM>(node)));
    };
    HTREEITEM node = next(nullptr, TVGN_ROOT);
    for (int i = 0; node && i < index; ++i) {
        // Depth first: the first child, else the next sibling of the node or of an ancestor.
        HTREEITEM following = next(node, TVGN_CHILD);
        while (!following && node) {
            following = next(node, TVGN_NEXT);
            if (!following) {
                node = next(node, TVGN_PARENT);
            }
        }
        node = following;
    }
    return node;
}

HTREEITEM CategoryTreePane::ParentOf(HTREEITEM node) const {
    return reinterpret_cast<HTREEITEM>(SendMessageA(ItemsHTMLTreeview, TVM_GETNEXTITEM, TVGN_PARENT,
                                                    reinterpret_cast<LPARAM>(node)));
}

int CategoryTreePane::StateIndex(HTREEITEM node) const {
    const auto state = static_cast<UINT>(SendMessageA(
        ItemsHTMLTreeview, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(node), TVIS_STATEIMAGEMASK));
    return static_cast<int>((state & TVIS_STATEIMAGEMASK) >> 12);
}

void CategoryTreePane::SetStateIndex(HTREEITEM node, int state) {
    TVITEMA item{};
    item.mask = TVIF_STATE;
    item.hItem = node;
    item.state = INDEXTOSTATEIMAGEMASK(static_cast<UINT>(state));
    item.stateMask = TVIS_STATEIMAGEMASK;
    SendMessageA(ItemsHTMLTreeview, TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&item));
}

const TLevel* CategoryTreePane::LevelOf(HTREEITEM node) const {
    TVITEMA item{};
    item.mask = TVIF_PARAM;
    item.hItem = node;
    if (!SendMessageA(ItemsHTMLTreeview, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item))) {
        return nullptr;
    }
    return reinterpret_cast<const TLevel*>(item.lParam);
}

HTREEITEM CategoryTreePane::SelectedNode() const {
    return reinterpret_cast<HTREEITEM>(
        SendMessageA(ItemsHTMLTreeview, TVM_GETNEXTITEM, TVGN_CARET, 0));
}

const TLevel* CategoryTreePane::TickedCategoryAt(int index) const {
    HTREEITEM node = NodeAt(index);
    return StateIndex(node) == kTicked ? LevelOf(node) : nullptr;
}

void CategoryTreePane::fill_issues(HTREEITEM node) {
    const TLevel* parent = LevelOf(node);
    if (!parent) {
        return;
    }
    for (const TLevel& level : Levels) {
        if (level.ParentId != parent->Id) {
            continue;
        }
        TVINSERTSTRUCTA insert{};
        insert.hParent = node;
        insert.hInsertAfter = TVI_LAST;
        insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_STATE;
        insert.item.pszText = const_cast<char*>(level.Name);
        insert.item.lParam = reinterpret_cast<LPARAM>(&level);
        insert.item.iImage = level.ImageIndex;
        insert.item.iSelectedImage = level.ImageIndex;
        insert.item.state = INDEXTOSTATEIMAGEMASK(kTicked);
        insert.item.stateMask = TVIS_STATEIMAGEMASK;
        auto child = reinterpret_cast<HTREEITEM>(
            SendMessageA(ItemsHTMLTreeview, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
        fill_issues(child);
    }
}

void CategoryTreePane::set_child(HTREEITEM node, bool ticked) {
    const int count = NodeCount();
    for (int i = 0; i < count; ++i) {
        HTREEITEM candidate = NodeAt(i);
        if (candidate && ParentOf(candidate) == node) {
            SetStateIndex(candidate, ticked ? kTicked : kUnticked);
            set_child(candidate, ticked);
        }
    }
}

void CategoryTreePane::set_parent(HTREEITEM node) {
    HTREEITEM parent = ParentOf(node);
    const int count = NodeCount();
    for (int i = 0; parent && i < count; ++i) {
        if (NodeAt(i) == parent) {
            SetStateIndex(parent, kTicked);
            set_parent(parent);
        }
    }
}

void CategoryTreePane::reset_parent(HTREEITEM node) {
    HTREEITEM parent = ParentOf(node);
    if (!parent) {
        return;
    }
    const int count = NodeCount();
    for (int i = 0; i < count; ++i) {
        HTREEITEM sibling = NodeAt(i);
        if (ParentOf(sibling) == parent && StateIndex(sibling) == kTicked) {
            return;
        }
    }
    SetStateIndex(parent, kUnticked);
    reset_parent(parent);
}

void CategoryTreePane::ItemsHTMLTreeviewClick() {
    POINT point{};
    GetCursorPos(&point);
    ScreenToClient(ItemsHTMLTreeview, &point);
    TVHITTESTINFO hit{};
    hit.pt = point;
    SendMessageA(ItemsHTMLTreeview, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
    if (!hit.hItem || (hit.flags & TVHT_ONITEMSTATEICON) == 0) {
        return;
    }
    // The node whose box was clicked: the click normally selected it already; where the
    // control has not (yet) done so, select it, so the mark and the list agree.
    HTREEITEM node = hit.hItem;
    if (SelectedNode() != node) {
        SendMessageA(ItemsHTMLTreeview, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(node));
    }
    if (StateIndex(node) == kTicked) {
        SetStateIndex(node, kUnticked);
        set_child(node, false);
        reset_parent(node);
    } else {
        SetStateIndex(node, kTicked);
        set_child(node, true);
        set_parent(node);
    }
    InvalidateRect(ItemsHTMLTreeview, nullptr, TRUE);
}

void CategoryTreePane::ShowCounts(bool withCounts, const std::set<std::int32_t>& scanned) {
    countsShown_ = withCounts;
    const std::map<std::int32_t, CategoryCount> counts =
        withCounts ? CountsByCategory() : std::map<std::int32_t, CategoryCount>{};
    const widgets::RedrawOff quiet(ItemsHTMLTreeview);
    for (int i = 0; i < NodeCount(); ++i) {
        HTREEITEM node = NodeAt(i);
        const TLevel* level = LevelOf(node);
        if (!level) {
            continue;
        }
        std::string caption = CategoryText(i == 0 ? RootLevel : *level);
        if (withCounts) {
            CategoryCount shown;
            for (const auto& [category, count] : counts) {
                if (CategoryShows(*level, category)) {
                    shown.all += count.all;
                    shown.inferred += count.inferred;
                }
            }
            if (shown.inferred > 0) {
                caption += " (" +
                           Text(IDS_COUNT_INFERRED,
                                {std::to_string(shown.all), std::to_string(shown.inferred)}) +
                           ")";
            } else if (shown.all > 0 || CountKnown(*level, scanned)) {
                caption += " (" + std::to_string(shown.all) + ")";
            }
        }

        TVITEMA item{};
        item.mask = TVIF_TEXT;
        item.hItem = node;
        item.pszText = caption.data();
        SendMessageA(ItemsHTMLTreeview, TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&item));
    }
}

bool CategoryTreePane::HandleNotify(const NMHDR& header, LRESULT& result) {
    if (header.hwndFrom != ItemsHTMLTreeview) {
        return false;
    }
    result = 0;
    if (header.code == NM_CLICK) {
        ItemsHTMLTreeviewClick();
    } else if (header.code == TVN_SELCHANGEDA || header.code == TVN_SELCHANGEDW) {
        // The item handle sits at the same place in the ANSI and the wide structure.
        const auto& change = reinterpret_cast<const NMTREEVIEWA&>(header);
        if (change.itemNew.hItem && OnSelect) {
            OnSelect(change.itemNew.hItem);
        }
    }
    return true;
}

} // namespace mendrake
