// The reader's control words: each word it knows is found with its
// meaning, and letters that are no word of it are not taken for one.
#include "print/richtext/RtfWords.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using namespace rtf::detail;

TEST(RtfWords, EveryKnownWordIsFoundAsItself) {
    const auto words = knownWords();
    ASSERT_GT(words.size(), 200u);
    // The returned list must be a view of the very table findWord searches, because the result is
    // compared by address. That also catches two entries with one name: the lookup can return only
    // one of them, so the other would fail here.
    for (const WordEntry& entry : words) {
        const WordEntry* found =
            findWord(QByteArrayView(entry.name.data(), static_cast<qsizetype>(entry.name.size())));
        ASSERT_NE(found, nullptr) << entry.name;
        EXPECT_EQ(found, &entry) << entry.name;
    }
}

TEST(RtfWords, WordsSharingAnIdKeepTheirOwnValue) {
    struct Case {
        const char* word;
        Word id;
        int value;
    };
    const Case cases[] = {
        {"ul", W_ul, ultSingle},
        {"ulw", W_ul, ultWord},
        {"uldb", W_ul, ultDouble},
        {"brdrdb", W_brdrs, kBorderDouble},
        {"pntext", W_skip, kRegeneratedGroup},
        {"nonshppict", W_skip, kPictureCopyGroup},
        {"stylesheet", W_skip, kKeptGroup},
        {"levelnfcn", W_levelnfc, 0},
    };
    // The first three rows share W_ul and differ only in value, so comparing ids alone would miss
    // a mix-up between them.
    for (const Case& c : cases) {
        const WordEntry* found = findWord(c.word);
        ASSERT_NE(found, nullptr) << c.word;
        EXPECT_EQ(found->id, c.id) << c.word;
        EXPECT_EQ(found->value, c.value) << c.word;
    }
}

TEST(RtfWords, OtherLettersAreNoWord) {
    std::set<std::string> known;
    for (const WordEntry& entry : knownWords())
        known.insert(std::string(entry.name));
    // Every known word with a letter more or one less, and in capitals.
    std::set<std::string> others = {"", std::string(40, 'a'), "zz"};
    for (const std::string& word : known) {
        others.insert(word + 'x');
        others.insert('x' + word);
        others.insert(word.substr(0, word.size() - 1));
        std::string upper = word;
        // The arithmetic holds for 'a' to 'z' only, which maps 'b' to 'B'.
        for (char& c : upper)
            c = static_cast<char>(c - 'a' + 'A');
        others.insert(upper);
    }
    int tried = 0;
    for (const std::string& word : others) {
        // A changed word can be a known one again: "ulw" without its last letter is "ul".
        if (known.count(word))
            continue;
        ++tried;
        EXPECT_EQ(findWord(QByteArrayView(word.data(), static_cast<qsizetype>(word.size()))),
                  nullptr)
            << word;
    }
    // More than 200 words with four variants each give over 800 candidates before duplicates and
    // known words drop out. The floor keeps the test from passing on a nearly empty set.
    EXPECT_GT(tried, 800);
}

} // namespace
