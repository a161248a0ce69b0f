// Shell extension handlers, icon-overlay identifiers and approved shell extensions whose class
// is registered in neither registry view (category 15).
#include "engine/algorithm_unit.h"
#include "engine/registry/class_registrations.h"
#include "engine/registry/classes_root.h"
#include "engine/run/dependent_findings.h"
#include "engine/common_unit.h"
#include "engine/issue_model.h"
#include "engine/registry/registry_access.h"
#include "engine/registry/registry_views.h"
#include "engine/paths/scanner_paths.h"

namespace mendrake {

namespace {

// The handler lists below a classes key's "shellex" key that name a class each, and the keys
// there that name one handler class themselves.
const char* const kHandlerLists[] = {"ContextMenuHandlers", "PropertySheetHandlers",
                                     "DragDropHandlers", "CopyHookHandlers", "ColumnHandlers"};
const char* const kSingleHandlers[] = {"IconHandler", "DataHandler", "DropHandler"};
// Keys of the classes root whose own subkey "Background" carries handlers too (the menu of a
// folder's or the desktop's empty space), and the list of per-type associations.
const char* const kWithBackground[] = {
    "Directory", "Folder", "Drive", "DesktopBackground", "AllFilesystemObjects", "*"};
const char* const kTypeAssociations = "SystemFileAssociations";
const std::string kOverlaysKey =
    "\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\ShellIconOverlayIdentifiers";
const std::string kApprovedKey =
    "\\Software\\Microsoft\\Windows\\CurrentVersion\\Shell Extensions\\Approved";

// Reports the handler key `key` (at `root`, its last part `name`) when the class it names is
// not registered, or notes it as a dependent finding when every registration of the class is
// reported for deletion. The class is the key's default value when that is text shaped like a
// class id, else the key's own name when that is; a key naming neither is not tested. `area`
// (when given) is the machine's area it was read from, for ViewArea::Holds.
// `reg` holds the handler key open.
void CheckOpenHandlerKey(AnalysisRun& run, RegistryAccess& reg, const ClassRegistrations& classes,
                         std::uint32_t root, const std::string& key, const std::string& name,
                         const ViewArea* area = nullptr) {
    const std::string text = TextIfString(reg, "");
    const std::string& id = LooksLikeClassId(text) ? text : name;
    if (!LooksLikeClassId(id)) {
        return;
    }
    const std::vector<std::string>* places = classes.PlacesOf(id);
    // The fix deletes the whole key: a handler key with subkeys of its own holds more than the
    // reference that was tested, and stays (asked of a handler of a registered class only when
    // that class goes).
    const bool standsNow = places == nullptr || AllReportedForDeletion(run, *places);
    if ((standsNow && reg.AnySubkeys()) || (area != nullptr && !area->Holds(reg))) {
        return;
    }
    const std::string keyText = RegistryLocation{root, key, RegistryView::Native}.ShortName();
    if (places != nullptr) {
        NoteDependentFinding(run,
                             TItem{.Category = kShellExtensionsCategory,
                                   .Kind = 0,
                                   .Problem = kProblemShellExtensionClassRemoved,
                                   .Data = id,
                                   .KeyText = keyText,
                                   .RootKey = root,
                                   .Key = key,
                                   .ValueData = text,
                                   .DeleteKey = true},
                             *places, standsNow ? WhenReady::Stands : WhenReady::KeyWithoutSubkeys);
        return;
    }
    run.Append(TItem{.Category = kShellExtensionsCategory,
                     .Kind = 0,
                     .Problem = kProblemShellExtension,
                     .Data = id,
                     .KeyText = keyText,
                     .RootKey = root,
                     .Key = key,
                     .ValueData = text,
                     .DeleteKey = true,
                     .Evidence = {Tested(kTestedRegistration, id, kAnswerNotRegistered)}});
}

void CheckHandlerKey(AnalysisRun& run, RegistryAccess& reg, const ClassRegistrations& classes,
                     std::uint32_t root, const std::string& key, const std::string& name,
                     const ViewArea* area = nullptr) {
    reg.SetRoot(root);
    if (reg.Open(key)) {
        CheckOpenHandlerKey(run, reg, classes, root, key, name, area);
    }
}

// The handlers below one "shellex" key of the classes. Each list and handler is opened below
// the key it is in, which stays open: a short path costs the registry less than the whole one.
void ScanShellexKey(AnalysisRun& run, RegistryAccess& reg, const ClassRegistrations& classes,
                    const ClassesKey& shellex) {
    reg.SetRoot(shellex.Root());
    if (!reg.Open(shellex.Key())) {
        return; // most keys have no shell extensions: one open tells
    }
    RegistryAccess list(run);
    RegistryAccess handlerKey(run);
    for (const char* listName : kHandlerLists) {
        if (!list.OpenBelow(reg, listName)) {
            continue;
        }
        const ClassesKey listKey = shellex.Below(listName);
        for (const std::string& handler : list.SubkeyNames()) {
            if (handlerKey.OpenBelow(list, handler)) {
                CheckOpenHandlerKey(run, handlerKey, classes, listKey.Root(),
                                    listKey.Below(handler).Key(), handler);
            }
        }
    }
    for (const char* single : kSingleHandlers) {
        if (handlerKey.OpenBelow(reg, single)) {
            const ClassesKey handler = shellex.Below(single);
            CheckOpenHandlerKey(run, handlerKey, classes, handler.Root(), handler.Key(), single);
        }
    }
}

// Every place below the classes root where Windows reads handlers: the "shellex" key of each
// key of the root, of the "Background" of the folder-like keys, and of each per-type
// association; the machine's and the user's.
void ScanHandlerLists(AnalysisRun& run, ClassesRoot& root, const ClassRegistrations& classes) {
    RegistryAccess reg(run);
    for (const ClassesKey& owner : root.RootKeys()) {
        ScanShellexKey(run, reg, classes, owner.Below("shellex"));
    }
    for (const char* name : kWithBackground) {
        ScanShellexKey(run, reg, classes, root.Locate(std::string(name) + "\\Background\\shellex"));
    }
    for (const ClassesKey& type : root.Subkeys(kTypeAssociations)) {
        ScanShellexKey(run, reg, classes, type.Below("shellex"));
    }
}

void ScanOverlayIdentifiers(AnalysisRun& run, const ViewArea& area,
                            const ClassRegistrations& classes) {
    RegistryAccess reg(run);
    reg.SetRoot(area.root);
    if (!reg.Open(area.key)) {
        return;
    }
    for (const std::string& name : reg.SubkeyNames()) {
        CheckHandlerKey(run, reg, classes, area.root, area.Subkey(name), name, &area);
    }
}

void ScanApproved(AnalysisRun& run, const ViewArea& area, const ClassRegistrations& classes) {
    RegistryAccess reg(run);
    reg.SetRoot(area.root);
    if (!reg.Open(area.key) || !area.Holds(reg)) {
        return;
    }
    for (const std::string& name : reg.ValueNames()) {
        if (!LooksLikeClassId(name)) {
            continue;
        }
        if (const std::vector<std::string>* places = classes.PlacesOf(name)) {
            NoteDependentFinding(run,
                                 TItem{.Category = kShellExtensionsCategory,
                                       .Kind = 1,
                                       .Problem = kProblemShellExtensionClassRemoved,
                                       .Data = name,
                                       .KeyText = area.KeyText(),
                                       .RootKey = area.root,
                                       .Key = area.key,
                                       .Value = name,
                                       .ValueData = TextIfString(reg, name)},
                                 *places);
            continue;
        }
        run.Append(TItem{.Category = kShellExtensionsCategory,
                         .Kind = 1,
                         .Problem = kProblemShellExtension,
                         .Data = name,
                         .KeyText = area.KeyText(),
                         .RootKey = area.root,
                         .Key = area.key,
                         .Value = name,
                         .ValueData = TextIfString(reg, name),
                         .Evidence = {Tested(kTestedRegistration, name, kAnswerNotRegistered)}});
    }
}

} // namespace

void ScanShellExtensions(AnalysisRun& run) {
    // A class of either view, the machine's or the user's, answers a handler; without every
    // class list, every handler of a class left out would look dead.
    ClassesRoot root(run);
    const ClassRegistrations& classes = ReadRegistrations(root);
    if (!classes.usable) {
        return;
    }
    ScanHandlerLists(run, root, classes);
    for (const ViewArea& area : BothViews(kHklm, kOverlaysKey)) {
        ScanOverlayIdentifiers(run, area, classes);
    }
    for (const ViewArea& area : BothViews(kHklm, kApprovedKey)) {
        ScanApproved(run, area, classes);
    }
}

} // namespace mendrake
