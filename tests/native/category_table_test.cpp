// The category table and the window's texts for it: every leaf category has its scanner, every
// category and every kind of finding has its texts in each language block of the resources
// (ui/lang, read as the resource compiler reads them), and the string table's ranges for them
// hold nothing else.
#include "engine/issue_model.h"
#include "tests/support/fixtures.h"
#include "ui/category_text_ids.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>

namespace mendrake {
namespace {

using Texts = std::map<int, std::string>; // one language block: its texts by offset

std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r");
    const std::size_t last = text.find_last_not_of(" \t\r");
    return first == std::string::npos ? "" : text.substr(first, last - first + 1);
}

// The numbers ui/resource_ids.h defines, by name.
std::map<std::string, int> Defines() {
    std::map<std::string, int> defines;
    std::istringstream lines(test::ReadHostFile(MENDRAKE_SOURCE_DIR "/ui/resource_ids.h"));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string directive, name, value;
        if (words >> directive >> name >> value && directive == "#define" &&
            value.find_first_not_of("0123456789") == std::string::npos) {
            defines[name] = std::stoi(value);
        }
    }
    return defines;
}

// The texts of one language file: its lines `B + NAME [+ N] "text"`, B being the block.
Texts BlockOf(const std::string& file, const std::map<std::string, int>& defines) {
    Texts texts;
    std::istringstream lines(test::ReadHostFile(file));
    for (std::string line; std::getline(lines, line);) {
        line = Trimmed(line);
        const std::size_t quote = line.find('"');
        if (!line.starts_with("B +") || quote == std::string::npos || line.back() != '"') {
            continue;
        }
        int id = 0;
        std::istringstream terms(line.substr(3, quote - 3));
        for (std::string term; std::getline(terms, term, '+');) {
            term = Trimmed(term);
            id += term.find_first_not_of("0123456789") == std::string::npos ? std::stoi(term)
                                                                            : defines.at(term);
        }
        std::string text;
        for (std::size_t i = quote + 1; i + 1 < line.size(); ++i) {
            text += line[i];
            i += line[i] == '"' ? 1 : 0; // "" is one quote
        }
        EXPECT_TRUE(texts.emplace(id, text).second) << file << ": text " << id << " twice";
    }
    return texts;
}

// Every language block, by its file's name.
std::map<std::string, Texts> Blocks() {
    const std::map<std::string, int> defines = Defines();
    std::map<std::string, Texts> blocks;
    for (const auto& entry : std::filesystem::directory_iterator(MENDRAKE_SOURCE_DIR "/ui/lang")) {
        if (entry.path().extension() == ".rc") {
            blocks[entry.path().filename().string()] = BlockOf(entry.path().string(), defines);
        }
    }
    return blocks;
}

TEST(CategoryTable, EveryLeafHasAScannerAndNoGroupHasOne) {
    for (const TLevel& level : Levels) {
        EXPECT_EQ(level.HasScanner != 0, level.Scan != nullptr) << level.Name;
    }
}

// Each category's caption and each kind's texts are in every block, and the English ones are
// the table's own words: the tree's name of the category, the problem as the log writes it.
TEST(CategoryTable, EveryCategoryAndKindOfFindingHasItsTextsInEveryLanguage) {
    // Each text needed, with the name or problem it is for.
    std::map<int, std::string> needed = {{CategoryTextId(RootLevel.Id), "All"}};
    for (const TLevel& level : Levels) {
        needed[CategoryTextId(level.Id)] = level.Name;
    }
    for (const TProblemKind& kind : ProblemKinds) {
        const ProblemTextIds* ids = ProblemTextIdsOf(kind.Problem);
        ASSERT_NE(nullptr, ids) << kind.Problem;
        needed[ids->text] = kind.Problem;
        if (ids->because != kNoText) {
            needed[ids->because] = kind.Problem;
        }
    }
    const std::map<std::string, Texts> blocks = Blocks();
    ASSERT_EQ(10u, blocks.size());
    for (const auto& [file, texts] : blocks) {
        for (const auto& [id, what] : needed) {
            EXPECT_TRUE(texts.contains(id)) << file << " has no text " << id << " for " << what;
        }
    }
    const Texts& en = blocks.at("en.rc");
    EXPECT_EQ("All", en.at(CategoryTextId(RootLevel.Id)));
    for (const TLevel& level : Levels) {
        EXPECT_EQ(level.Name, en.at(CategoryTextId(level.Id)));
    }
    for (const TProblemKind& kind : ProblemKinds) {
        const ProblemTextIds& ids = *ProblemTextIdsOf(kind.Problem);
        EXPECT_EQ(kind.Problem,
                  en.at(ids.text) +
                      (ids.because == kNoText ? std::string() : " " + en.at(ids.because)));
    }
}

// The captions and problem texts have ranges of their own above every single text, which
// the resources' blocks use for nothing else (ui/category_text_ids.h checks when it compiles
// that each caption and problem text lies in its range).
TEST(CategoryTable, TheRangesOfTheCategoryAndProblemTextsHoldNothingElse) {
    std::set<int> ranged = {CategoryTextId(RootLevel.Id)};
    for (const TLevel& level : Levels) {
        ranged.insert(CategoryTextId(level.Id));
    }
    for (const ProblemTextIds& ids : kProblemTextIds) {
        ranged.insert(ids.text);
        if (ids.because != kNoText) {
            ranged.insert(ids.because);
        }
    }
    for (const auto& [file, texts] : Blocks()) {
        for (const auto& [id, text] : texts) {
            EXPECT_TRUE(id < IDS_CATEGORY || ranged.contains(id))
                << file << ": \"" << text << "\" (" << id << ") lies in the categories' ranges";
        }
    }
}

} // namespace
} // namespace mendrake
