#include "ui/texts.h"

#include "settings/lang_unit.h"
#include "ui/category_text_ids.h"

#include <atomic>
#include <iterator>

namespace mendrake {

namespace {

// Read by the window's thread only; atomic so that a test's second window may ask as well.
std::atomic<std::int32_t> windowLanguage{0};

} // namespace

std::int32_t WindowLanguage() {
    return windowLanguage.load();
}

void SetWindowLanguage(std::int32_t language) {
    windowLanguage = language;
}

std::string Text(int id, const std::vector<std::string>& values) {
    return FillIn(LangText(WindowLanguage(), id), values);
}

std::string WithoutAccessKey(const std::string& text) {
    std::string shown;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') {
            shown.push_back(text[i]);
        } else if (i + 1 < text.size() && text[i + 1] == '&') {
            shown.push_back('&'); // "&&" shows one ampersand
            ++i;
        }
    }
    return shown;
}

std::string CategoryText(const TLevel& level) {
    return Text(CategoryTextId(level.Id));
}

std::string ProblemText(const std::string& problem) {
    const ProblemTextIds* ids = ProblemTextIdsOf(problem);
    if (ids == nullptr) {
        return problem;
    }
    // Sorting and finding rows ask for every shown issue: the texts of the current language
    // are made once, by row of kProblemTextIds. Asked on the window's thread only.
    static std::int32_t cachedLanguage = -1;
    static std::vector<std::string> cached;
    if (cachedLanguage != WindowLanguage()) {
        cached.clear();
        for (const ProblemTextIds& known : kProblemTextIds) {
            // "COM Issue (class being removed)": the problem and what it hangs on.
            cached.push_back(known.because == kNoText
                                 ? Text(known.text)
                                 : Text(known.text) + " " + Text(known.because));
        }
        cachedLanguage = WindowLanguage();
    }
    return cached[static_cast<std::size_t>(ids - std::begin(kProblemTextIds))];
}

namespace {

// The evidence's stable words and their texts, in the order of their identifiers.
constexpr const char* kTestedWords[] = {
    kTestedFile, kTestedFolder, kTestedPath,           kTestedProgram,    kTestedRegistration,
    kTestedKey,  kTestedTwin,   kTestedUninstallEntry, kTestedDependence,
};
constexpr const char* kAnswerWords[] = {
    kAnswerAbsent,           kAnswerNotRegistered, kAnswerEmpty,
    kAnswerNoValues,         kAnswerNoVerbs,       kAnswerBeingRemoved,
    kAnswerDescriptionsOnly, kAnswerNoLivePath,    kAnswerRemovedOrMissing,
    kAnswerNotListed,
};

template <std::size_t N>
std::string WordText(const char* const (&words)[N], int first, const std::string& word) {
    for (std::size_t i = 0; i < N; ++i) {
        if (word == words[i]) {
            return Text(first + static_cast<int>(i));
        }
    }
    return word;
}

} // namespace

std::string EvidenceText(const TItem& issue) {
    std::string text = Text(CertaintyOf(issue) == Certainty::Direct ? IDS_CERTAINTY_DIRECT
                                                                    : IDS_CERTAINTY_INFERRED);
    for (const TEvidence& tested : issue.Evidence) {
        const std::string what = WordText(kTestedWords, IDS_TESTED_FIRST, tested.Tested);
        const std::string answer = WordText(kAnswerWords, IDS_ANSWER_FIRST, tested.Answer);
        text += "\r\n";
        text += tested.Expanded.empty()
                    ? Text(IDS_EVIDENCE_LINE, {what, tested.Text, answer})
                    : Text(IDS_EVIDENCE_EXPANDED, {what, tested.Text, tested.Expanded, answer});
    }
    return text;
}

} // namespace mendrake
