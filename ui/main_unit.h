// The main window: the host of the category tree, the button strip, the issue list and the
// status bar, and the handlers that start the analysis, the fix and the log and show their
// ends.
#pragma once

#include "engine/common_unit.h"
#include "engine/issue_model.h"
#include "repair/analysis_and_fix.h"
#include "settings/version_unit.h"
#include "ui/panes/category_tree.h"
#include "ui/panes/issue_list.h"
#include "ui/dialogs/prompts.h"
#include "ui/dialogs/restore_dialog.h"
#include "widgets/check_box.h"
#include "widgets/gdi.h"
#include "widgets/label.h"
#include "widgets/link_label.h"
#include "widgets/panel.h"
#include "widgets/splitter.h"
#include "widgets/status_bar.h"
#include "widgets/tool_button.h"

#include <commctrl.h>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace mendrake {

// Process-wide state of the window module, alive for the whole program run.
extern bool MakeBackup; // behind the "Make Backup" check box
extern std::unique_ptr<TVersionInfo> VersionInfo;

// Shown on the task bar until activation sets the caption from the version resource.
inline constexpr const char* kApplicationTitle = "Mendrake";

// The makers' addresses behind the link labels.
inline constexpr const char* kSiteTarget = "https://www.kestrava.com/mendrake";
inline constexpr const char* kSuggestTarget = "https://www.kestrava.com/mendrake/suggest";
inline constexpr const char* kMailTarget = "mailto:support@kestrava.com";

class T_mainForm {
  public:
    // Creates the window and its controls and runs FormCreate; the window is not shown and no
    // message loop runs. Modal messages and the save dialog go through `prompts`.
    explicit T_mainForm(Prompts& prompts);
    ~T_mainForm();
    T_mainForm(const T_mainForm&) = delete;
    T_mainForm& operator=(const T_mainForm&) = delete;

    HWND hwnd() const { return hwnd_; }
    void Show(int showCommand);
    // The DPI of the monitor the window is on: the one it starts on, then each one a
    // WM_DPICHANGED brings.
    int Dpi() const { return dpi_; }
    // Design pixels (at 96 DPI) in screen pixels at the window's DPI.
    int Scale(int designPixels) const { return widgets::Scale(designPixels, dpi_); }
    // An analysis or a fix is running on the worker thread.
    bool Busy() const { return work_.Busy(); }
    // Ends the message loop when the window is destroyed (the program's window does).
    void QuitOnDestroy() { quitOnDestroy_ = true; }

    // ---- window-level handlers ----
    void FormCreate();
    void FormActivate();
    void UpdateLang(std::int32_t language);
    // The system menu's "Language" entry: stores the choice and shows every text in it.
    void LanguageMenuClick(std::int32_t language);
    // Every text of the window again in the window's language, and the layout that holds them.
    void ApplyTexts();
    // The languages of the system menu's "Language" submenu, in its order.
    const std::vector<std::int32_t>& MenuLanguages() const { return menuLanguages_; }
    static constexpr UINT kLanguageCommand = 0x1000; // + 16 * index; system commands skip 4 bits
    void FormResize();
    void SiteLabelClick();
    void SuggestLabelClick();
    void MailToLabelClick();

    // ---- the category tree and the issue list ----
    // The list shows the issues of the selected node.
    void ItemsHTMLTreeviewChange(HTREEITEM node);
    // The caption of each node with its number of issues ("Fonts (3)"), or the plain names.
    void ShowCounts(bool withCounts);

    // ---- analysis, fix and log ----
    void AnalyseAdvToolButtonClick();
    void FixAdvToolButtonClick();
    void BackupHTMLCheckBoxClick();
    void SaveAdvToolButtonClick();
    // Opens the restore dialog on the backups of the backup folder.
    void RestoreAdvToolButtonClick();
    // After a restore: the findings of the last analysis may be stale, so the list is emptied.
    void ClearAfterRestore();
    // The restore dialog while it is open, else null.
    RestoreDialog* OpenRestoreDialog() const { return restoreDialog_; }

    // ---- controls and panes ----
    widgets::StatusBar AdvOfficeStatusBar;
    widgets::Panel BottomAdvPanel, TopAdvPanel, LeftPanel, LeftTopAdvPanel, RightAdvPanel;
    widgets::Panel RightPanel, ButtonAdvPanel, TopPanel;
    widgets::Splitter Splitter;
    CategoryTreePane TreePane; // in LeftPanel
    widgets::LinkLabel SiteLabel, SuggestLabel, MailToLabel;
    widgets::ToolButton AnalyseAdvToolButton, FixAdvToolButton, SaveAdvToolButton;
    widgets::ToolButton RestoreAdvToolButton;
    widgets::CheckBox BackupHTMLCheckBox;
    widgets::Label LiveLabel; // the category being scanned and the issues found so far
    IssueListPane ListPane;   // in TopPanel, with the evidence pane below the list
    SaveDialogOptions SaveDialog;

  private:
    static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    bool OnCommand(HWND from, WORD code);
    // A "Language" entry of the system menu, by its command; false for any other command.
    bool LanguageCommand(UINT command);
    bool OnNotify(const NMHDR& header, LRESULT& result);
    void OnClose();
    void CreateControls();
    void CreateLeftPane();
    void CreateRightPane();
    // Everything the DPI decides: the fonts, the image lists, the docked sizes and the places
    // that do not follow the texts; at creation and again at each change of DPI.
    void ScaleControls();
    // The window moved to a monitor of another scale: made again at `dpi`, in `suggested`.
    void DpiChanged(int dpi, LPARAM suggested);
    void SetIcons();
    void LayOut();
    void SetButtons(bool analyse, bool fix, bool save);
    void ShowError(const std::exception& error);
    void Guarded(const std::function<void()>& handler);
    void CloseIfDeferred();
    // The analysis, one category at a time on the worker; the window takes each category's
    // findings when its job ends (WorkerEnded) and then starts the next ticked one.
    void StartNextCategory();
    void FinishAnalysis(bool stopped);
    void StopAnalysis();
    void WorkerEnded();
    void FinishFix(const JobEnd& ended);
    // The live line and the progress follow the worker from now on.
    void FollowWorker();
    void UpdateLiveLine();
    // The live line shows what `text` makes, made again when the language changes.
    void ShowLive(std::function<std::string()> text);
    void CreateLanguageMenu();
    void FitButtons();
    void FitTreePane();
    int TreeHeight();
    // The button strip's width for its controls on one, two or three rows (the narrowest).
    int StripWidth(int rows) const;
    // The list's rows again after Issues changed, for the tree's selected node.
    void RefreshShown();
    // RefreshShown during a run, when issues were only added: the selected rows stay selected.
    void RefreshShownKeepingSelection();
    // Entries left Issues from the list (excluded): the rows, the counts and the buttons follow.
    void IssuesRemoved();

    // Posted by the worker thread when its job has ended.
    static constexpr UINT kJobEnded = WM_APP + 1;
    // Refreshes the live line and the fix's progress while the worker runs.
    static constexpr UINT_PTR kLiveTimer = 1;
    static constexpr UINT kLiveInterval = 100; // milliseconds

    Prompts& prompts_;
    HWND hwnd_ = nullptr;
    int dpi_ = 96;
    widgets::DockLayout layout_;
    widgets::Font formFont_, buttonFont_;
    bool quitOnDestroy_ = false;
    bool activating_ = false;                // FormActivate (and its error box) is running
    RestoreDialog* restoreDialog_ = nullptr; // while the restore dialog is open
    int handlerDepth_ = 0;      // our window procedure's calls under way (nested by modal loops)
    bool closePending_ = false; // the user closed the window while it could not close yet
    // The analysis or the fix on the worker thread, and what they leave for the window.
    AnalysisAndFix work_;
    std::function<std::string()> liveText_;
    std::vector<std::int32_t> menuLanguages_;
    HMENU languageMenu_ = nullptr; // owned by the system menu once appended
    // Widths the texts of the current language need, in screen pixels.
    int analyseWidth_ = 0, fixWidth_ = 0, backupWidth_ = 0, restoreWidth_ = 0, saveWidth_ = 0;
};

// The one main window while the program runs.
extern T_mainForm* _mainForm;

// Program start: COM, the real platform, the common controls, the main window and the message
// loop. Returns the process exit code.
int RunProgram(int showCommand);

} // namespace mendrake
