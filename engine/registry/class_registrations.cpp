#include "engine/registry/class_registrations.h"

#include "engine/paths/ansi_text.h"
#include "engine/run/analysis_run.h"
#include "engine/paths/ansi_text.h"
#include "engine/common_unit.h"
#include "engine/paths/scanner_paths.h"

#include <memory>

namespace mendrake {

namespace {

std::string LastPart(const std::string& path) {
    const std::size_t cut = FindLastCharacter(path, "\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

} // namespace

std::vector<ClassEntry> ListInAllViews(ClassesRoot& classes, const std::string& list,
                                       std::vector<ViewArea>& areas, bool& usable,
                                       std::vector<std::pair<std::string, std::string>>* hidden) {
    areas = BothViews(kHkcr, "\\" + list);
    std::vector<ClassEntry> entries;
    bool complete = true;
    bool nativeListed = false;
    for (const RegistryView view : {RegistryView::Native, RegistryView::Wow64}) {
        const std::string path = view == RegistryView::Native ? list : "Wow6432Node\\" + list;
        const ViewArea* area = nullptr;
        for (const ViewArea& candidate : areas) {
            area = candidate.view == view ? &candidate : area;
        }
        // A 32-bit twin that is the 64-bit key itself is read once, as the 64-bit list; the
        // user's 32-bit list is a key of its own.
        bool listed = false;
        std::vector<std::string> hiddenKeys;
        std::vector<ClassesKey> keys = classes.Subkeys(path, complete, area != nullptr, &listed,
                                                       hidden != nullptr ? &hiddenKeys : nullptr);
        for (std::string& location : hiddenKeys) {
            hidden->emplace_back(LastPart(location), std::move(location));
        }
        nativeListed = nativeListed || (view == RegistryView::Native && listed);
        entries.reserve(entries.size() + keys.size());
        for (ClassesKey& key : keys) {
            std::string id = LastPart(key.path);
            const ViewArea* machineArea = key.PerUser() ? nullptr : area;
            entries.push_back({std::move(key), std::move(id), view, machineArea});
        }
    }
    usable = complete && nativeListed;
    return entries;
}

bool EntryHolds(const ClassEntry& entry, RegistryAccess& reg) {
    return entry.machineArea == nullptr || entry.machineArea->Holds(reg);
}

bool ClassLists::Open(RegistryAccess& reg, const ClassEntry& entry, const char* below) {
    // The entries of one list come one after another: the list is opened again only when the
    // entry's list (its path without the id, and whose classes) differs from the last one's.
    const std::string_view listPath(entry.key.path.data(),
                                    entry.key.path.size() - entry.id.size() - 1);
    if (!listKnown_ || entry.key.user != user_ || listPath != listPath_) {
        listKnown_ = true;
        user_ = entry.key.user;
        listPath_.assign(listPath);
        const ClassesKey list{listPath_, user_};
        list_.SetRoot(list.Root());
        listOpen_ = list_.Open(list.Key());
    }
    // The path below the list is written into one buffer kept for the next entry.
    below_.assign(entry.id);
    if (below != nullptr) {
        below_ += '\\';
        below_ += below;
    }
    if (listOpen_) {
        return reg.OpenBelow(list_, below_);
    }
    // The list could not be opened: the entry is opened by its whole path from the root.
    std::string key = ClassesKey{listPath_, user_}.Key();
    key += '\\';
    key += below_;
    reg.SetRoot(entry.key.Root());
    return reg.Open(key);
}

const std::vector<std::string>* ClassRegistrations::PlacesOf(std::string_view id) const {
    thread_local std::string upper; // asked once per class reference of a scan
    auto it = places.find(UpperCaseInto(id, upper));
    return it == places.end() ? nullptr : &it->second;
}

const ClassRegistrations& ReadRegistrations(ClassesRoot& classes, const std::string& list) {
    AnalysisRun& run = classes.Run();
    if (const ClassRegistrations* kept = run.KeptRegistrations(list)) {
        return *kept;
    }
    // Kept where it is built: each entry points at the machine's list it came from.
    auto found = std::make_unique<ClassRegistrations>();
    std::vector<std::pair<std::string, std::string>> hidden;
    found->entries = ListInAllViews(classes, list, found->machineLists, found->usable, &hidden);
    found->places.reserve(found->entries.size());
    for (const ClassEntry& entry : found->entries) {
        found->places[UpperCase(entry.id)].push_back(entry.key.KeyText());
    }
    for (auto& [id, location] : hidden) {
        found->places[UpperCase(id)].push_back(std::move(location));
    }
    return run.KeepRegistrations(list, std::move(found));
}

} // namespace mendrake
