// The two menu pickers and the item navigation over screens of form 0.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dialogs/page_menus.h"
#include "editor/editor.h"
#include "screen/keyboard.h"
#include "screen/video.h"
#include "support/screen_test.h"

namespace screen_test {
namespace {

using namespace screen;

// Returns a reference into the shared screen state, so an expectation reads the attributes as they
// stand when it runs.
const screen::ScreenAttributes& attrs() {
  return screen::screen_state().attrs;
}

// Page numbers that tie the labels of form 0 to a screen. Pages 0 and 1 hold a single fixed label
// without an item, which gives the navigation a screen where it must find nothing.
constexpr int kMain = 2, kEditorMenu = 3, kList = 4, kRepeats = 5;

// Builds five small screens in form 0 and drives the pickers over them with queued keys. The
// remembered bar position lives in the shared MenuPosition, so a test that calls a picker more
// than once must reset it or expect the bar where the last call left it.
class ScreenMenu : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // Fields are page, row, column, selectable, class and text. The order matters: "1 Forms"
    // directly follows "Q Quit", so a search that ignored the page would run into the next menu,
    // and "Zed" must stay last to exercise the wrap past the end of the form. The nine editor
    // items must stay in sequence, since a test computes their labels from the digit.
    build_screens({
        {0, 2, 10, false, 0, "help frame"},
        {1, 1, 30, false, 0, "header"},
        {kMain, 3, 30, false, 1, "Main menu"},
        {kMain, 6, 30, true, 3, "1 Prepare return"},
        {kMain, 8, 30, true, 3, "2 Print"},
        {kMain, 10, 30, true, 3, "3 Setup"},
        {kMain, 12, 30, true, 3, "Q Quit"},
        {kEditorMenu, 5, 20, true, 3, "1 Forms"},
        {kEditorMenu, 6, 20, true, 3, "2 Delete"},
        {kEditorMenu, 7, 20, true, 3, "3 Save"},
        {kEditorMenu, 8, 20, true, 3, "4 Print"},
        {kEditorMenu, 9, 20, true, 3, "5 Calculator"},
        {kEditorMenu, 10, 20, true, 3, "6 Statement"},
        {kEditorMenu, 11, 20, true, 3, "7 Supporting"},
        {kEditorMenu, 12, 20, true, 3, "8 File"},
        {kEditorMenu, 13, 20, true, 3, "9 Recalculate"},
        {kList, 5, 10, true, 3, "Alpha"},
        {kList, 5, 20, false, 1, "note"},
        {kList, 5, 30, true, 2, "Beta"},
        {kList, 5, 50, true, 3, "Gamma"},
        {kList, 6, 10, true, 3, "Delta"},
        {kRepeats, 7, 40, true, 3, "<\x03-X"},
        {kRepeats, 8, 40, true, 3, "Zed"},
    });
    // The context is set before the two bar slots are filled, so that it cannot overwrite them.
    // Slot 0 stands for F1 and slot 9 for F10; other tests rely on F3 and F8 not being offered.
    screen::set_key_context({});
    screen::screen_state().keys.FunctionKeyBar[0] = 1;  // " Help "
    screen::screen_state().keys.FunctionKeyBar[9] = 4;  // "Return"
  }

  // Gives the number of the first label whose whole text matches, so texts in the fixture must be
  // unique. Unused entries have a null text and are passed over.
  static int index_of(const char* text) {
    for (int i = 0; i < forms::kScreenLabels; ++i) {
      const char* t = forms::definition_state().screen_labels[i].text;
      if (t != nullptr && std::strcmp(t, text) == 0) return i;
    }
    // This failure does not stop the test: the caller goes on with -1, which can bring further
    // mismatches after the real one.
    ADD_FAILURE() << "no label " << text;
    return -1;
  }

  void keys(std::initializer_list<uint16_t> k) { console->keys.insert(console->keys.end(), k); }

  // Runs `check` while the picker waits for its first key, then gives it the keys.
  void when_waiting(std::function<void()> check, std::initializer_list<uint16_t> then) {
    // Copied into a vector because the action runs after this call has returned, when the array
    // behind the initializer list is gone.
    std::vector<uint16_t> k(then);
    console->idle_actions.push_back([this, check, k] {
      check();
      console->keys.insert(console->keys.end(), k.begin(), k.end());
    });
  }
};

TEST_F(ScreenMenu, ItemNavigationStaysOnTheScreen) {
  const int one = index_of("1 Prepare return"), quit = index_of("Q Quit");
  EXPECT_EQ(dialogs::first_item(kMain), one);
  EXPECT_EQ(dialogs::last_item(kMain), quit);
  EXPECT_EQ(dialogs::next_item(kMain, one), index_of("2 Print"));
  // The next selectable label after "Q Quit" belongs to the editor menu: wrap instead.
  EXPECT_EQ(dialogs::next_item(kMain, quit), one);
  // Backwards wraps too: from the first item of the page to its last.
  EXPECT_EQ(dialogs::previous_item(kMain, one), quit);
  // The label before "1 Forms" is "Q Quit" of the main menu, so the search has to go round to the
  // editor menu's own last item.
  EXPECT_EQ(dialogs::previous_item(kEditorMenu, index_of("1 Forms")), index_of("9 Recalculate"));
  // Stepping past form 0's last label wraps to label 0 and on to this screen's first.
  EXPECT_EQ(dialogs::next_item(kRepeats, index_of("Zed")), index_of("<\x03-X"));
  // A title label is skipped.
  EXPECT_EQ(dialogs::next_on_row(kList, index_of("Alpha")), index_of("Beta"));
}

TEST_F(ScreenMenu, RowNavigationWrapsWithinTheRow) {
  const int alpha = index_of("Alpha"), beta = index_of("Beta"), gamma = index_of("Gamma"),
            delta = index_of("Delta");
  EXPECT_EQ(dialogs::next_on_row(kList, beta), gamma);
  // Delta comes next in label order but stands on row 6, so the search passes it and returns to
  // Alpha on row 5.
  EXPECT_EQ(dialogs::next_on_row(kList, gamma), alpha);
  EXPECT_EQ(dialogs::previous_on_row(kList, alpha), gamma);
  EXPECT_EQ(dialogs::previous_on_row(kList, beta), alpha);
  // Delta is alone on its row, so the search comes back to its own starting point.
  EXPECT_EQ(dialogs::next_on_row(kList, delta), delta);
  EXPECT_EQ(dialogs::previous_on_row(kList, delta), delta);
  // A label of another screen is no starting point.
  EXPECT_EQ(dialogs::next_on_row(kList, index_of("Zed")), alpha);
}

TEST_F(ScreenMenu, NavigationOnAScreenWithoutItemsFindsNothingAndEnds) {
  EXPECT_EQ(dialogs::first_item(1), -1);
  EXPECT_EQ(dialogs::last_item(1), -1);
  // With no selectable label on the page, a search that wraps has nothing to stop at; it must give
  // up with -1 instead of circling forever.
  EXPECT_EQ(dialogs::next_item(1, 1), -1);
  EXPECT_EQ(dialogs::previous_item(1, 1), -1);
  EXPECT_EQ(dialogs::first_item(26), -1);  // beyond the page table
  EXPECT_EQ(dialogs::first_item(-1), -1);
}

TEST_F(ScreenMenu, EnterChoosesTheHighlightedItemAndRemembersIt) {
  const int one = index_of("1 Prepare return");
  when_waiting(
      [] {
        // The bar is on the first item, one column wider on each side.
        EXPECT_EQ(attr_at(6, 29), attrs().SelectionBarAttr);
        EXPECT_EQ(attr_at(6, 30), attrs().SelectionBarAttr);
        EXPECT_EQ(attr_at(6, 46), attrs().SelectionBarAttr);
        EXPECT_EQ(row_text(6, 29, 46), " 1 Prepare return ");
      },
      {key(kKeyEnter)});
  // The result is the first character of the item's text, not its label number; the label number
  // goes into MenuPosition.
  EXPECT_EQ(dialogs::select_menu_item(kMain), '1');
  EXPECT_EQ(screen::screen_state().MenuPosition, one);
  // Enter leaves the bar where it was.
  EXPECT_EQ(attr_at(6, 30), attrs().SelectionBarAttr);
}

TEST_F(ScreenMenu, RestartsOnTheRememberedItem) {
  screen::screen_state().MenuPosition = index_of("2 Print");
  keys({key(kKeyEnter)});
  EXPECT_EQ(dialogs::select_menu_item(kMain), '2');
}

TEST_F(ScreenMenu, ARememberedItemOfAnotherScreenIsNotUsed) {
  // Gamma is a valid item, but of the list screen. The picker must check the page of the
  // remembered label and fall back to the first item, here "1 Prepare return".
  screen::screen_state().MenuPosition = index_of("Gamma");
  keys({key(kKeyEnter)});
  EXPECT_EQ(dialogs::select_menu_item(kMain), '1');
}

TEST_F(ScreenMenu, MovingKeysOnTheMainMenu) {
  struct Case {
    std::vector<uint16_t> keys;
    const char* item;
  };
  // In this picker Tab and Right step to the next item just as Down does, and Shift-Tab and Left
  // step back. Tab then Right goes 1, 2, 3; Shift-Tab then Left goes from 1 round to Q and back to
  // 3.
  const Case cases[] = {
      {{key(kKeyDown), key(kKeyEnter)}, "2 Print"},
      {{key(kKeyTab), key(kKeyRight), key(kKeyEnter)}, "3 Setup"},
      {{key(kKeyEnd), key(kKeyEnter)}, "Q Quit"},
      {{key(kKeyDown), key(kKeyDown), key(kKeyHome), key(kKeyEnter)}, "1 Prepare return"},
      {{key(kKeyEnd), key(kKeyDown), key(kKeyEnter)},
       "1 Prepare return"},  // Down on the last item wraps
      {{key(kKeyUp), key(kKeyEnter)}, "Q Quit"},
      {{key(kKeyShiftTab), key(kKeyLeft), key(kKeyEnter)}, "3 Setup"},
  };
  for (const Case& c : cases) {
    // Label 0 is no item of the main menu, so each case starts on the first item and not where the
    // previous case ended.
    screen::screen_state().MenuPosition = 0;
    console->keys.assign(c.keys.begin(), c.keys.end());
    EXPECT_EQ(dialogs::select_menu_item(kMain), c.item[0]) << c.item;
    EXPECT_EQ(screen::screen_state().MenuPosition, index_of(c.item)) << c.item;
  }
}

TEST_F(ScreenMenu, TheItemLeftBehindKeepsItsHotKeyColour) {
  keys({key(kKeyDown), key(kKeyEsc)});
  EXPECT_EQ(dialogs::select_menu_item(kMain), kKeyEsc);
  EXPECT_EQ(attr_at(6, 29), attrs().HighlightTextAttr);
  // After a move by arrow key the first character, the hot key, gets the bright attribute again,
  // while the rest of the item and its blanks get the text attribute. Leaving by a hot key redraws
  // it differently.
  EXPECT_EQ(attr_at(6, 30), attrs().HighlightBrightAttr);
  EXPECT_EQ(attr_at(6, 31), attrs().HighlightTextAttr);
  EXPECT_EQ(attr_at(6, 46), attrs().HighlightTextAttr);
  EXPECT_EQ(screen::screen_state().MenuPosition, index_of("2 Print"));  // where the bar was
}

TEST_F(ScreenMenu, DigitHotKeySelectsAtOnceAndMovesTheBar) {
  keys({ch('3')});
  EXPECT_EQ(dialogs::select_menu_item(kMain), '3');
  EXPECT_EQ(screen::screen_state().MenuPosition, index_of("3 Setup"));
  EXPECT_EQ(attr_at(10, 30), attrs().SelectionBarAttr);
  // The item the bar left is drawn all in the panel colour, its hot key included.
  EXPECT_EQ(attr_at(6, 31), attrs().HighlightTextAttr);
  EXPECT_EQ(attr_at(6, 30), attrs().HighlightTextAttr);
}

TEST_F(ScreenMenu, LowerCaseLetterSelectsTheUpperCaseHotKey) {
  keys({ch('q')});
  // The typed letter is matched without regard to case, and the caller gets the letter as it
  // stands in the label.
  EXPECT_EQ(dialogs::select_menu_item(kMain), 'Q');
  EXPECT_EQ(screen::screen_state().MenuPosition, index_of("Q Quit"));
}

TEST_F(ScreenMenu, KeysWithoutAnItemAreIgnored) {
  // "x" names no item; F8 is no exit key here, so it is not turned into "1" either.
  keys({ch('x'), key(kKeyF8), key(kKeyF3), key(kKeyDown), key(kKeyEnter)});
  // Down moves the bar from 1 to 2. Had one of the ignored keys moved the bar or ended the menu,
  // the result would differ.
  EXPECT_EQ(dialogs::select_menu_item(kMain), '2');
}

TEST_F(ScreenMenu, OfferedFunctionKeyIsReturnedToTheCaller) {
  keys({key(kKeyDown), key(kKeyF1)});
  // A function key comes back as its key code, not as a menu character, and the bar position is
  // kept so that the caller can reopen the menu on the same item.
  EXPECT_EQ(dialogs::select_menu_item(kMain), kKeyF1);
  EXPECT_EQ(screen::screen_state().MenuPosition, index_of("2 Print"));
}

TEST_F(ScreenMenu, EscAndF10EndTheMenu) {
  keys({key(kKeyF10)});
  EXPECT_EQ(dialogs::select_menu_item(kMain), kKeyF10);
  screen::screen_state().keys.FunctionKeyBar[9] = 0;  // also when F10 is not offered
  keys({key(kKeyF10)});
  EXPECT_EQ(dialogs::select_menu_item(kMain), kKeyF10);
  keys({key(kKeyEsc)});
  EXPECT_EQ(dialogs::select_menu_item(kMain), kKeyEsc);
}

TEST_F(ScreenMenu, EditorShortcutKeysChooseTheMenuDigits) {
  // Keys that may end the menu besides those offered in the function key bar. The digit does not
  // follow the place in this list: F2 stands before Alt-D, yet F2 gives 3 and Alt-D gives 2. F3
  // and 133 have no digit and come back unchanged.
  const uint16_t exit_keys[] = {kKeyEnter, kKeyEsc,  kKeyF8,   kKeyF2, kKeyAltD, kKeyF7, kKeyPlus,
                                kKeyAltT,  kKeyAltS, kKeyAltF, kKeyF3, kKeyAltR, 133};
  // Copies raw bytes, so the elements of the list must be of the same 16-bit type as this array.
  std::memcpy(screen::screen_state().keys.ExitKeyList, exit_keys, sizeof exit_keys);
  struct Case {
    uint16_t bios;
    int result;
    const char* key;
  };
  const Case cases[] = {
      {key(kKeyF8), '1', "F8"},      {key(kKeyAltD), '2', "Alt-D"},
      {key(kKeyF2), '3', "F2"},      {key(kKeyF7), '4', "F7"},
      {key(kKeyPlus), '5', "+"},     {platform::bios::kF11, 133, "F11, no shortcut"},
      {key(kKeyAltT), '6', "Alt-T"}, {key(kKeyAltS), '7', "Alt-S"},
      {key(kKeyAltF), '8', "Alt-F"}, {key(kKeyAltR), '9', "Alt-R"},
      {key(kKeyF3), kKeyF3, "F3"},   {key(kKeyF1), kKeyF1, "F1"},
  };
  for (const Case& c : cases) {
    screen::screen_state().MenuPosition = 0;
    console->keys = {c.bios};
    EXPECT_EQ(dialogs::select_menu_item(kEditorMenu, editor::editor_menu_item_of_key), c.result)
        << c.key;
    // A translated key also moves the bar to its item. For '7' the expected label is that of "1
    // Forms" plus 6, "7 Supporting".
    if (c.result >= '1' && c.result <= '9') {
      const int item = index_of("1 Forms") + (c.result - '1');
      EXPECT_EQ(screen::screen_state().MenuPosition, item) << c.key;
    }
  }
}

TEST_F(ScreenMenu, TranslatedDigitWithoutAnItemIsIgnored) {
  screen::screen_state().keys.ExitKeyList[0] = kKeyAltR;  // "9": the main menu has no such item
  // Alt-R becomes 9, which matches none of 1, 2, 3 and Q, so the picker goes on waiting and Enter
  // takes the first item.
  keys({key(kKeyAltR), key(kKeyEnter)});
  EXPECT_EQ(dialogs::select_menu_item(kMain, editor::editor_menu_item_of_key), '1');
}

TEST_F(ScreenMenu, ItemsExpandRepeatSequences) {
  // Esc is queued just to make the picker return once it has drawn the screen.
  keys({key(kKeyEsc)});
  dialogs::select_menu_item(kRepeats);
  // The sequence is "<", a count and a character: count 3 with "-" gives "---", followed by the
  // plain X. The four characters fill columns 40 to 43, with a blank on either side.
  EXPECT_EQ(row_text(7, 39, 44), " ---X ");
  EXPECT_EQ(attr_at(7, 44), attrs().HighlightTextAttr);
  EXPECT_EQ(row_text(7, 45, 46), "  ");
}

TEST_F(ScreenMenu, PickItemMovesAlongRowsAndDown) {
  struct Case {
    std::vector<uint16_t> keys;
    const char* result;
  };
  // Tab, Right, Shift-Tab and Left stay on the row here: three Tabs go Beta, Gamma, Alpha. Down
  // follows the label order across rows, Beta, Gamma, Delta, and the fourth wraps to Alpha.
  const Case cases[] = {
      {{key(kKeyEnter)}, "Alpha"},
      {{key(kKeyTab), key(kKeyEnter)}, "Beta"},
      {{key(kKeyTab), key(kKeyTab), key(kKeyTab), key(kKeyEnter)}, "Alpha"},
      {{key(kKeyRight), key(kKeyRight), key(kKeyEnter)}, "Gamma"},
      {{key(kKeyLeft), key(kKeyEnter)}, "Gamma"},
      {{key(kKeyShiftTab), key(kKeyShiftTab), key(kKeyEnter)}, "Beta"},
      {{key(kKeyDown), key(kKeyDown), key(kKeyDown), key(kKeyDown), key(kKeyEnter)}, "Alpha"},
      {{key(kKeyUp), key(kKeyEnter)}, "Delta"},
      {{key(kKeyEnd), key(kKeyEnter)}, "Delta"},
      {{key(kKeyEnd), key(kKeyHome), key(kKeyEnter)}, "Alpha"},
      {{ch('g'), key(kKeyF1), key(kKeyEnter)}, "Alpha"},  // other keys are ignored
  };
  for (const Case& c : cases) {
    screen::screen_state().MenuPosition = 0;
    console->keys.assign(c.keys.begin(), c.keys.end());
    // Unlike select_menu_item, this returns the label number and knows no hot keys, so "g" does
    // not jump to Gamma, and F1 is ignored although the bar offers it.
    EXPECT_EQ(dialogs::pick_item(kList), index_of(c.result)) << c.result;
    EXPECT_EQ(screen::screen_state().MenuPosition, index_of(c.result));
  }
}

// The picker over one page of a longer list: the keys that turn the page, and Up or
// Down past the page's first or last item, end the choice with the item under the
// bar, for the caller to turn the page; the others move as in pick_item.
TEST_F(ScreenMenu, PickItemOnPageEndsOnTheKeysThatLeaveThePage) {
  struct Case {
    std::vector<uint16_t> keys;
    const char* item;
    uint16_t key;
  };
  // Nothing wraps at the ends of the page: three Downs reach Delta and the fourth ends the choice
  // there. Home and End leave the bar alone and end the choice too, where pick_item would move to
  // the first or last item.
  const Case cases[] = {
      {{key(kKeyEnter)}, "Alpha", kKeyEnter},
      {{key(kKeyDown), key(kKeyEnter)}, "Beta", kKeyEnter},
      {{key(kKeyUp)}, "Alpha", kKeyUp},
      {{key(kKeyDown), key(kKeyUp), key(kKeyUp)}, "Alpha", kKeyUp},
      {{key(kKeyDown), key(kKeyDown), key(kKeyDown), key(kKeyDown)}, "Delta", kKeyDown},
      {{key(kKeyDown), key(kKeyPgDn)}, "Beta", kKeyPgDn},
      {{key(kKeyPgUp)}, "Alpha", kKeyPgUp},
      {{key(kKeyTab), key(kKeyHome)}, "Beta", kKeyHome},
      {{key(kKeyEnd)}, "Alpha", kKeyEnd},
      {{key(kKeyDown), key(kKeyEsc)}, "Beta", kKeyEsc},
      {{ch('g'), key(kKeyF10)}, "Alpha", kKeyF10},
  };
  for (const Case& c : cases) {
    screen::screen_state().MenuPosition = 0;
    console->keys.assign(c.keys.begin(), c.keys.end());
    // The item is filled in even for Esc and F10, so a caller must look at the key before taking
    // the item as chosen.
    const dialogs::PagePick p = dialogs::pick_item_on_page(kList);
    EXPECT_EQ(p.item, index_of(c.item)) << c.item << " " << c.key;
    EXPECT_EQ(p.key, c.key) << c.item;
    EXPECT_EQ(screen::screen_state().MenuPosition, index_of(c.item));
  }
}

TEST_F(ScreenMenu, PickItemTabOnARowWithOneItemLeavesTheBar) {
  screen::screen_state().MenuPosition = index_of("Delta");
  keys({key(kKeyTab), key(kKeyShiftTab), key(kKeyEnter)});
  EXPECT_EQ(dialogs::pick_item(kList), index_of("Delta"));
}

TEST_F(ScreenMenu, PickItemEscAndF10GiveMinusOne) {
  keys({key(kKeyTab), key(kKeyEsc)});
  EXPECT_EQ(dialogs::pick_item(kList), -1);
  // The choice is given up, but the bar position reached by Tab is still remembered.
  EXPECT_EQ(screen::screen_state().MenuPosition, index_of("Beta"));
  keys({key(kKeyF10)});
  EXPECT_EQ(dialogs::pick_item(kList), -1);
}

TEST_F(ScreenMenu, PickItemBarAttributes) {
  struct Case {
    uint8_t background, text, bright;
    char display;
    uint8_t bar_class2, bar_other;
  };
  // An attribute holds the background in its high half and the foreground in its low half. On
  // panel 0x40, text 0x47 gives the bar 0x07. On a black panel the bar is grey, so 0x0E becomes
  // 0x7E, while foreground 7 would vanish on grey and becomes black, 0x70. With display kind 'M',
  // 0x0F gives 0x78 instead of 0x7F.
  const Case cases[] = {
      {0x40, 0x47, 0x4F, 'C', 0x07, 0x0F},  // the item's foreground on black
      {0x40, 0x40, 0x40, 'C', 0x07, 0x0F},  // a black foreground becomes grey / white
      {0x00, 0x07, 0x0F, 'C', 0x70, 0x7F},  // reverse video on a black panel
      {0x00, 0x07, 0x07, 'C', 0x70, 0x7F}, {0x00, 0x07, 0x0E, 'C', 0x70, 0x7E},
      {0x00, 0x07, 0x0F, 'M', 0x70, 0x78},
  };
  for (const Case& c : cases) {
    auto& a = screen::screen_state().attrs;
    a.HighlightBackground = c.background;
    a.HighlightTextAttr = c.text;
    a.HighlightBrightAttr = c.bright;
    screen::screen_state().DisplayKind = c.display;
    // The previous case ended on Beta; without this reset the first check would find the bar there
    // and not on Alpha.
    screen::screen_state().MenuPosition = 0;
    // Alpha (class 3) first, then Beta (class 2) after a Tab.
    when_waiting(
        [&c] {
          EXPECT_EQ(attr_at(5, 9), c.bar_other);
          EXPECT_EQ(attr_at(5, 10), c.bar_other);
          EXPECT_EQ(attr_at(5, 15), c.bar_other);
          EXPECT_EQ(row_text(5, 9, 15), " Alpha ");
        },
        {key(kKeyTab)});
    // The actions run in the order queued: this one waits until the Tab from the first has been
    // used, so it sees the bar on Beta.
    when_waiting(
        [&c] {
          EXPECT_EQ(attr_at(5, 29), c.bar_class2);
          EXPECT_EQ(attr_at(5, 34), c.bar_class2);
          // Alpha went back to its own colour, blanks included.
          EXPECT_EQ(attr_at(5, 9), c.bright);
          EXPECT_EQ(attr_at(5, 15), c.bright);
        },
        {key(kKeyEnter)});
    // On Enter this picker takes the bar off the chosen item, whereas select_menu_item leaves it
    // standing.
    EXPECT_EQ(dialogs::pick_item(kList), index_of("Beta"));
    EXPECT_EQ(attr_at(5, 30), c.text);  // class 2 redrawn in the text attribute
  }
}

}  // namespace
}  // namespace screen_test
