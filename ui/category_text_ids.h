// The string-table texts of the categories and of the problems their scanners write: the tree
// shows a category's caption by its Id, and the issue list a problem by its constant, so that
// no English text serves as the key of a translation.
#pragma once

#include "engine/issue_model.h"
#include "ui/resource_ids.h"

#include <cstdint>
#include <iterator>
#include <string_view>

namespace mendrake {

// The caption of the category with `id` (0 for the root).
constexpr int CategoryTextId(std::int32_t id) {
    return IDS_CATEGORY + id;
}

inline constexpr int kNoText = -1;

// A problem's texts: its check's text, and for a dependent finding what it hangs on, shown
// after it.
struct ProblemTextIds {
    const char* problem; // a kProblem* constant
    int text;            // IDS_PROBLEM_*
    int because = kNoText;
};

inline constexpr ProblemTextIds kProblemTextIds[] = {
    {kProblemMissingSharedDll, IDS_PROBLEM_SHARED_DLL},
    {kProblemUnusedFileExtension, IDS_PROBLEM_FILE_EXTENSION},
    {kProblemUnusedFileExtensionProgramIdRemoved, IDS_PROBLEM_FILE_EXTENSION,
     IDS_BECAUSE_PROGRAM_ID},
    {kProblemUnusedFileExtensionLeftEmpty, IDS_PROBLEM_FILE_EXTENSION, IDS_BECAUSE_LEFT_EMPTY},
    {kProblemMissingIcon, IDS_PROBLEM_MISSING_ICON},
    {kProblemCom, IDS_PROBLEM_COM},
    {kProblemComClassRemoved, IDS_PROBLEM_COM, IDS_BECAUSE_CLASS},
    {kProblemInterface, IDS_PROBLEM_INTERFACE},
    {kProblemInterfaceClassRemoved, IDS_PROBLEM_INTERFACE, IDS_BECAUSE_CLASS},
    {kProblemInterfaceTypeLibraryRemoved, IDS_PROBLEM_INTERFACE, IDS_BECAUSE_TYPE_LIBRARY},
    {kProblemOpenWith, IDS_PROBLEM_OPEN_WITH},
    {kProblemOpenWithLeftEmpty, IDS_PROBLEM_OPEN_WITH, IDS_BECAUSE_LEFT_EMPTY},
    {kProblemApplicationPath, IDS_PROBLEM_APPLICATION_PATH},
    {kProblemObsoleteSoftwareKey, IDS_PROBLEM_SOFTWARE_KEY},
    {kProblemRemovedProgramSoftwareKey, IDS_PROBLEM_REMOVED_SOFTWARE},
    {kProblemFont, IDS_PROBLEM_FONT},
    {kProblemHelpFile, IDS_PROBLEM_HELP_FILE},
    {kProblemInstallerReference, IDS_PROBLEM_INSTALLER},
    {kProblemUninstallerReference, IDS_PROBLEM_UNINSTALLER},
    {kProblemUninstallerReferenceEntryRemoved, IDS_PROBLEM_UNINSTALLER,
     IDS_BECAUSE_UNINSTALL_ENTRY},
    {kProblemRemovedProgramUninstallEntry, IDS_PROBLEM_REMOVED_UNINSTALL},
    {kProblemRun, IDS_PROBLEM_RUN},
    {kProblemTypeLibrary, IDS_PROBLEM_TYPE_LIBRARY},
    {kProblemTypeLibraryLeftEmpty, IDS_PROBLEM_TYPE_LIBRARY, IDS_BECAUSE_LEFT_EMPTY},
    {kProblemMissingMuiReference, IDS_PROBLEM_MUI},
    {kProblemShellExtension, IDS_PROBLEM_SHELL_EXTENSION},
    {kProblemShellExtensionClassRemoved, IDS_PROBLEM_SHELL_EXTENSION, IDS_BECAUSE_CLASS},
    {kProblemSoundEvent, IDS_PROBLEM_SOUND_EVENT},
    {kProblemStartMenu, IDS_PROBLEM_START_MENU},
    {kProblemDesktop, IDS_PROBLEM_DESKTOP},
};

// The texts of `problem`; nullptr for a text no scanner writes.
inline const ProblemTextIds* ProblemTextIdsOf(std::string_view problem) {
    for (const ProblemTextIds& ids : kProblemTextIds) {
        if (problem == ids.problem) {
            return &ids;
        }
    }
    return nullptr;
}

// Every kind of finding has its texts, each in its range, and nothing else has any.
consteval bool EveryProblemKindHasItsTexts() {
    for (const TProblemKind& kind : ProblemKinds) {
        int found = 0;
        for (const ProblemTextIds& ids : kProblemTextIds) {
            if (std::string_view(ids.problem) == kind.Problem && ids.text >= IDS_PROBLEM_FIRST &&
                ids.text < IDS_PROBLEM_END &&
                (ids.because == kNoText ||
                 (ids.because >= IDS_BECAUSE_FIRST && ids.because < IDS_BECAUSE_END))) {
                ++found;
            }
        }
        if (found != 1) {
            return false;
        }
    }
    return std::size(kProblemTextIds) == std::size(ProblemKinds);
}
static_assert(EveryProblemKindHasItsTexts(), "a kind of finding without its texts");

// Every category's caption lies in the captions' range.
consteval bool EveryCaptionInItsRange() {
    for (const TLevel& level : Levels) {
        if (level.Id <= RootLevel.Id || CategoryTextId(level.Id) >= IDS_CATEGORY_END) {
            return false;
        }
    }
    return true;
}
static_assert(EveryCaptionInItsRange(), "a category id beyond the captions' range");

} // namespace mendrake
