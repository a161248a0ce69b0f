// The main window's controls and where they sit, in design pixels scaled for the screen.
#include "ui/main_unit.h"

#include "ui/texts.h"

#include <algorithm>

namespace mendrake {

namespace {

using widgets::Dock;

constexpr COLORREF kWhite = RGB(255, 255, 255);
// The office-style strips: a light gradient from top to bottom.
constexpr COLORREF kStripTop = RGB(252, 253, 255);
constexpr COLORREF kStripBottom = RGB(214, 225, 242);

// The tree's place in its pane and the link labels' first place, in design pixels.
constexpr RECT kTreePlace{2, 42, 2 + 225, 42 + 399};
constexpr int kLinkLeft = 8, kLinkTop = 4, kLinkStep = 17, kLinkWidth = 215, kLinkHeight = 15;

void MoveTo(HWND control, RECT place) {
    MoveWindow(control, place.left, place.top, place.right - place.left, place.bottom - place.top,
               FALSE);
}

} // namespace

void T_mainForm::CreateControls() {
    SaveDialog = {Text(IDS_SAVE_LOG_TITLE), Text(IDS_SAVE_LOG_FILTER), "txt", "", ""};

    // The panels' widths: the version, the progress (FormResize gives it what is left), the last.
    AdvOfficeStatusBar.Create(hwnd_, {Scale(233), Scale(500), Scale(20)}, 1);
    AdvOfficeStatusBar.SetPanelText(0, Text(IDS_VERSION_WORD) + " 1.0");
    layout_.Add(AdvOfficeStatusBar.hwnd(), Dock::Bottom);

    BottomAdvPanel.Create(hwnd_, kStripTop, kStripBottom);
    layout_.Add(BottomAdvPanel.hwnd(), Dock::Client);
    TopAdvPanel.Create(BottomAdvPanel.hwnd(), kStripTop, kStripBottom);
    BottomAdvPanel.Layout().Add(TopAdvPanel.hwnd(), Dock::Client);

    CreateLeftPane();
    Splitter.Create(TopAdvPanel.hwnd());
    TopAdvPanel.Layout().Add(Splitter.hwnd(), Dock::Left);
    Splitter.OnDrag = [this](int delta) {
        RECT pane{};
        GetClientRect(TopAdvPanel.hwnd(), &pane);
        const int width =
            std::clamp(TopAdvPanel.Layout().SizeOf(LeftPanel.hwnd()) + delta, Scale(60),
                       std::max(Scale(60), static_cast<int>(pane.right) - Scale(300)));
        TopAdvPanel.Layout().SetSizeOf(LeftPanel.hwnd(), width);
        TopAdvPanel.Relayout();
        // The button strip changed its width: the right-hand controls keep their distance.
        FormResize();
    };
    CreateRightPane();
    ScaleControls();
    ApplyTexts();
    LayOut();
}

void T_mainForm::ScaleControls() {
    // New fonts and image lists go to the controls before the old ones are deleted.
    widgets::Font formFont = widgets::MakeFont("MS Sans Serif", widgets::PointsToPixels(8), dpi_);
    widgets::Font buttonFont = widgets::MakeFont("Tahoma", widgets::PointsToPixels(8), dpi_, true);

    for (widgets::Control* control : {static_cast<widgets::Control*>(&AdvOfficeStatusBar),
                                      static_cast<widgets::Control*>(&LiveLabel),
                                      static_cast<widgets::Control*>(&BackupHTMLCheckBox)}) {
        control->SetFont(formFont.get());
    }
    ListPane.ScaleTo(dpi_, formFont.get());
    for (widgets::ToolButton* button :
         {&AnalyseAdvToolButton, &FixAdvToolButton, &SaveAdvToolButton, &RestoreAdvToolButton}) {
        button->SetFont(buttonFont.get());
    }
    TreePane.ScaleTo(dpi_);
    formFont_ = std::move(formFont);
    buttonFont_ = std::move(buttonFont);

    AdvOfficeStatusBar.SetPanelWidth(0, Scale(233));
    AdvOfficeStatusBar.SetPanelWidth(2, Scale(20));
    layout_.SetSizeOf(AdvOfficeStatusBar.hwnd(), Scale(19));
    TopAdvPanel.Layout().SetSizeOf(Splitter.hwnd(), Scale(3));
    TopAdvPanel.Layout().SetSizeOf(LeftPanel.hwnd(), Scale(233));
    LeftPanel.Layout().SetSizeOf(LeftTopAdvPanel.hwnd(), Scale(33));
    LeftPanel.Layout().SetSizeOf(RightAdvPanel.hwnd(), Scale(58));
    RightPanel.Layout().SetSizeOf(ButtonAdvPanel.hwnd(), Scale(33));
    // The tree keeps its design place; it does not follow resizing (FitTreePane widens it).
    MoveTo(TreePane.ItemsHTMLTreeview, RECT{Scale(kTreePlace.left), Scale(kTreePlace.top),
                                            Scale(kTreePlace.right), Scale(kTreePlace.bottom)});
    int i = 0;
    for (widgets::LinkLabel* label : {&SiteLabel, &SuggestLabel, &MailToLabel}) {
        label->SetDpi(dpi_);
        const int top = kLinkTop + kLinkStep * i++;
        MoveTo(label->hwnd(), RECT{Scale(kLinkLeft), Scale(top), Scale(kLinkLeft + kLinkWidth),
                                   Scale(top + kLinkHeight)});
    }
}

void T_mainForm::CreateLeftPane() {
    LeftPanel.Create(TopAdvPanel.hwnd(), kWhite, kWhite);
    TopAdvPanel.Layout().Add(LeftPanel.hwnd(), Dock::Left);
    LeftTopAdvPanel.Create(LeftPanel.hwnd(), kStripTop, kStripBottom);
    LeftPanel.Layout().Add(LeftTopAdvPanel.hwnd(), Dock::Top);
    RightAdvPanel.Create(LeftPanel.hwnd(), kWhite, kWhite);
    LeftPanel.Layout().Add(RightAdvPanel.hwnd(), Dock::Bottom);

    TreePane.Create(LeftPanel.hwnd());
    TreePane.OnSelect = [this](HTREEITEM node) { ItemsHTMLTreeviewChange(node); };

    SiteLabel.Create(RightAdvPanel.hwnd(), "kestrava.com/mendrake", "", kWhite);
    SuggestLabel.Create(RightAdvPanel.hwnd(), "kestrava.com/mendrake/suggest", "", kWhite);
    MailToLabel.Create(RightAdvPanel.hwnd(), "support@kestrava.com", "", kWhite);
    SiteLabel.OnClick = [this] { SiteLabelClick(); };
    SuggestLabel.OnClick = [this] { SuggestLabelClick(); };
    MailToLabel.OnClick = [this] { MailToLabelClick(); };
}

void T_mainForm::CreateRightPane() {
    RightPanel.Create(TopAdvPanel.hwnd(), kWhite, kWhite);
    TopAdvPanel.Layout().Add(RightPanel.hwnd(), Dock::Client);
    ButtonAdvPanel.Create(RightPanel.hwnd(), kStripTop, kStripBottom);
    RightPanel.Layout().Add(ButtonAdvPanel.hwnd(), Dock::Top);

    // Their places follow their texts (FormResize).
    AnalyseAdvToolButton.Create(ButtonAdvPanel.hwnd(), "", RECT{});
    FixAdvToolButton.Create(ButtonAdvPanel.hwnd(), "", RECT{});
    BackupHTMLCheckBox.Create(ButtonAdvPanel.hwnd(), "", RECT{}, true);
    RestoreAdvToolButton.Create(ButtonAdvPanel.hwnd(), "", RECT{});
    SaveAdvToolButton.Create(ButtonAdvPanel.hwnd(), "", RECT{});
    LiveLabel.Create(ButtonAdvPanel.hwnd(), RECT{});
    FixAdvToolButton.SetEnabled(false);
    SaveAdvToolButton.SetEnabled(false);
    AnalyseAdvToolButton.OnClick = [this] { AnalyseAdvToolButtonClick(); };
    FixAdvToolButton.OnClick = [this] { FixAdvToolButtonClick(); };
    SaveAdvToolButton.OnClick = [this] { SaveAdvToolButtonClick(); };
    RestoreAdvToolButton.OnClick = [this] { RestoreAdvToolButtonClick(); };
    BackupHTMLCheckBox.OnClick = [this] { BackupHTMLCheckBoxClick(); };

    TopPanel.Create(RightPanel.hwnd(), kWhite, kWhite);
    RightPanel.Layout().Add(TopPanel.hwnd(), Dock::Client);
    ListPane.Create(TopPanel, hwnd_, dpi_);
    ListPane.Guard = [this](const std::function<void()>& handler) { Guarded(handler); };
    ListPane.Busy = [this] { return Busy(); };
    ListPane.OnIssuesRemoved = [this] { IssuesRemoved(); };
}

} // namespace mendrake
