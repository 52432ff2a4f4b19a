// The player's name (kept under "playerName", shown in the name field, worn whole in the match)
// and the bots' names (drawn from the built-in list and cut to 10 UTF-16 code units).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "match/GameController.h"
#include "match/PlayerController.h"
#include "platform/GameObject.h"
#include "platform/UIButton.h"
#include "platform/UIInputField.h"
#include "platform/UIText.h"
#include "screens/NameManager.h"
#include "screens/UIController.h"
#include "support/MatchFixture.h"
#include "support/TestScene.h"

namespace hl {
namespace {

// UTF-16 code units of a UTF-8 text, counted independently of the game's own cutting.
std::size_t utf16Units(std::string_view s) {
    std::size_t units = 0;
    for (const char ch : s) {
        const auto b = static_cast<unsigned char>(ch);
        if ((b & 0xC0) != 0x80) ++units;  // a lead byte starts a character
        if (b >= 0xF0) ++units;           // beyond the basic plane: a surrogate pair
    }
    return units;
}

// A name field and the name manager over a store that may already hold a name.
struct NameScene {
    explicit NameScene(const std::optional<std::string>& stored, bool withField = true) {
        if (stored) t.store.setString("playerName", *stored);
        if (withField) field = &t.scene.createObject("Name Field").addComponent<UIInputField>();
        names = &t.scene.createObject("Name Manager").addComponent<NameManager>();
        names->nameText = field;
        t.scene.begin();
    }
    std::string stored() const { return t.store.getString("playerName", "<absent>"); }

    TestScene t;
    UIInputField* field = nullptr;
    NameManager* names = nullptr;
};

TEST(PlayerNameTest, TheFieldShowsTheStoredNameAtStart) {
    NameScene n("Ada Lovelace of the Analytical Engine");
    EXPECT_EQ(n.field->text, "Ada Lovelace of the Anal") << "cut to the field's 24 characters";
    EXPECT_EQ(n.names->getPlayerName(), "Ada Lovelace of the Analytical Engine");  // never cut
    EXPECT_EQ(n.names->getRandomName(true), "Ada Lovela");
}

// A store file may hold a name of any length (written by hand, or by an older build): the
// field's limit holds for it as for typing, so it is neither shown nor saved again whole.
TEST(PlayerNameTest, AStoredNameLongerThanTheFieldIsCutToTheFieldsLimitWhenRead) {
    std::string accents, emoji;
    for (int i = 0; i < 30; ++i) accents += "\u00f1", emoji += "\U0001F3A8";
    const struct {
        const char* what;
        std::string stored;
        std::string shown;
    } cases[] = {
        {"100,000 letters", std::string(100000, 'x'), std::string(24, 'x')},
        {"two-byte characters", accents, accents.substr(0, 24 * 2)},
        {"characters beyond the basic plane", emoji, emoji.substr(0, 24 * 4)},
        {"a bad byte counts as one", std::string(1, '\xff').append(30, 'y'), std::string(1, '\xff').append(23, 'y')},
        {"exactly the limit", std::string(24, 'z'), std::string(24, 'z')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NameScene n(c.stored);
        EXPECT_EQ(n.field->text, c.shown);
        n.names->setPlayerName();  // leaving the field untouched
        EXPECT_EQ(n.stored(), c.shown);
        n.field->text.clear();  // an emptied field falls back on the stored name, within the limit too
        n.t.store.setString("playerName", c.stored);
        n.names->setPlayerName();
        EXPECT_EQ(n.stored(), c.shown);
    }
}

TEST(PlayerNameTest, SavingStoresTheTypedTextOrKeepsTheNameWhenTheFieldIsEmpty) {
    const struct {
        const char* what;
        std::optional<std::string> before;
        std::string typed;
        std::optional<std::string> after;  // stored; none: nothing stored or saved
        std::string field;                 // what the field holds afterwards
        std::string name;                  // what the match calls the player
    } cases[] = {
        {"first run, empty field: the default stays a placeholder", std::nullopt, "", std::nullopt, "", "Tintrix"},
        {"first run, typed", std::nullopt, "Grace", "Grace", "Grace", "Grace"},
        {"cleared field keeps the name and shows it again", "Ada", "", "Ada", "Ada", "Ada"},
        {"typed replaces it", "Ada", "Grace", "Grace", "Grace", "Grace"},
        {"blanks are a name", "Ada", "   ", "   ", "   ", "   "},
        {"the default typed out is a name of its own", std::nullopt, "Tintrix", "Tintrix", "Tintrix", "Tintrix"},
    };
    for (const auto& c : cases) {
        NameScene n(c.before);
        n.field->text = c.typed;
        const int saves = n.t.store.saveCount();
        n.names->setPlayerName();
        EXPECT_EQ(n.t.store.hasKey("playerName"), c.after.has_value()) << c.what;
        if (c.after) {
            EXPECT_EQ(n.stored(), *c.after) << c.what;
        }
        EXPECT_EQ(n.t.store.saveCount(), saves + (c.after ? 1 : 0)) << c.what << ": written to storage at once";
        EXPECT_EQ(n.field->text, c.field) << c.what;
        EXPECT_EQ(n.names->getPlayerName(), c.name) << c.what;
    }
}

TEST(PlayerNameTest, WithoutAFieldNothingIsStored) {
    NameScene n(std::nullopt, false);
    n.names->setPlayerName();
    EXPECT_FALSE(n.t.store.hasKey("playerName"));
    EXPECT_EQ(n.t.store.saveCount(), 0);
    EXPECT_EQ(n.names->getPlayerName(), "Tintrix");
}

TEST(PlayerNameTest, BotNamesAreCutToTenUnits) {
    NameScene n(std::nullopt);
    const struct {
        std::string_view entry;
        std::string_view drawn;
    } cases[] = {
        {"Abcdefghij", "Abcdefghij"},  // exactly 10: whole
        {"Abcdefghijk", "Abcdefghij"},
        {"Snappy Slug Supreme", "Snappy Slu"},
        {"Zed", "Zed"},
        {"", ""},
    };
    for (const auto& c : cases) {
        n.names->textList = {c.entry};  // the only index to draw
        EXPECT_EQ(n.names->getRandomName(false), c.drawn) << c.entry;
    }
}

TEST(TruncateUtf16Test, CountsCodeUnitsAndNeverSplitsACharacter) {
    const struct {
        const char* what;
        std::string_view text;
        std::string_view cut;
    } cases[] = {
        {"ascii, 10", "abcdefghij", "abcdefghij"},
        {"ascii, 11", "abcdefghijk", "abcdefghij"},
        {"accents count one", "\u00C0\u00E9\u00EE\u00F5\u00FC\u00E7\u00F1\u00E5\u00F8\u00DF\u00E6",
         "\u00C0\u00E9\u00EE\u00F5\u00FC\u00E7\u00F1\u00E5\u00F8\u00DF"},
        {"three-byte letters count one", "\u20AC\u20AC\u20AC\u20AC\u20AC\u20AC\u20AC\u20AC\u20AC\u20AC\u20AC",
         "\u20AC\u20AC\u20AC\u20AC\u20AC\u20AC\u20AC\u20AC\u20AC\u20AC"},
        {"five emoji fill 10", "\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600x",
         "\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600"},
        {"an emoji across the cut is dropped", "abcdefghi\U0001F600", "abcdefghi"},
        {"an emoji that fits is kept", "abcdefgh\U0001F600z", "abcdefgh\U0001F600"},
        {"mixed", "Zo\u00EB \U0001F3A8 Pa\u00EFnt", "Zo\u00EB \U0001F3A8 Pa\u00EF"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        const std::string cut = truncateUtf16(c.text, 10);
        EXPECT_EQ(cut, c.cut) << c.what;
        EXPECT_LE(utf16Units(cut), 10u) << c.what;
    }
}

TEST(BotNameListTest, Has557NonEmptyNamesOfAtMost40Characters) {
    const NameManager names;
    ASSERT_EQ(names.textList.size(), 557u);
    std::size_t longer = 0;
    for (std::size_t i = 0; i < names.textList.size(); ++i) {
        const std::size_t units = utf16Units(names.textList[i]);
        EXPECT_GE(units, 1u) << "entry " << i;
        EXPECT_LE(units, 40u) << "entry " << i << ": " << names.textList[i];
        if (units > 10) ++longer;
    }
    EXPECT_GT(longer, 0u) << "some names are long enough to be cut";
}

// The whole game: the name field at start, the start button, the names the match hands out and
// the results table.
class MatchNamesTest : public ::testing::Test {
protected:
    // The results table's name labels, top row first.
    std::vector<std::string> resultNames() const {
        std::vector<std::string> out;
        for (int rank = 1; rank <= 7; ++rank) out.push_back(m.h.ui->nameLabel(rank)->text);
        return out;
    }
    bool inResults(const std::string& name) const {
        for (const std::string& n : resultNames())
            if (n == name) return true;
        return false;
    }

    MatchFixture m;
};

TEST_F(MatchNamesTest, FirstRunShowsTintrixAndTheMatchCallsThePlayerSo) {
    ASSERT_FALSE(m.store.hasKey("playerName"));
    EXPECT_EQ(m.h.nameField->text, "") << "nothing to delete before typing";
    EXPECT_EQ(m.h.nameField->placeholder, "Tintrix");
    m.startMatch();
    EXPECT_EQ(m.pawn(999).playerName, "Tintrix");
    m.h.game->gameOver(true);
    ASSERT_TRUE(m.resultsShown());
    EXPECT_TRUE(inResults("Tintrix"));
}

TEST_F(MatchNamesTest, ALongTypedNameIsWornWholeInTheMatch) {
    const std::string longName = "Bartholomew the Magnificent";
    m.h.nameField->text = longName;  // typed, then the start button
    m.startMatch();
    EXPECT_EQ(m.store.getString("playerName"), longName);
    EXPECT_EQ(m.pawn(999).playerName, longName);
    m.h.game->gameOver(true);
    EXPECT_TRUE(inResults(longName));
}

TEST_F(MatchNamesTest, BotsWearShortenedListNamesDrawnAnewEachMatch) {
    auto isShortenedEntry = [this](const std::string& name) {
        if (name.empty() || utf16Units(name) > 10) return false;
        for (std::string_view entry : m.h.names->textList)
            if (truncateUtf16(entry, 10) == name) return true;
        return false;
    };
    std::vector<std::string> first;
    for (int match = 1; match <= 2; ++match) {
        m.startMatch();
        std::vector<std::string> now;
        for (int id = 1; id <= 6; ++id) {
            EXPECT_TRUE(isShortenedEntry(m.pawn(id).playerName)) << m.pawn(id).playerName;
            now.push_back(m.pawn(id).playerName);
        }
        if (match == 1) {
            first = now;
        } else {
            EXPECT_NE(now, first) << "new names at the next match start";
        }
        m.h.game->gameOver(true);
        m.h.continueButton->click();
    }
}

}  // namespace
}  // namespace hl
