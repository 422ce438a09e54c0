/*
 * Checks which console events count as a key press. The kind is decisive first, as a release never
 * counts here; then the scan code matters only when the press brings no character.
 */
#include "console/key_event.h"

#include <gtest/gtest.h>

namespace {

using Kind = ConsoleInputEvent::Kind;

}  // namespace

TEST(KeyEvent, CountsKeyPressesButNotLoneModifiersOrOtherEvents) {
  struct Case {
    const char* what;
    ConsoleInputEvent event;
    bool counts;
  };
  // Each event is its kind, scan code and character. Character 0 alone doesn't rule a press out:
  // arrow up (72) and F1 (59) count without one, while 29, 42, 54, 56, 58, 69 and 70 don't.
  const Case cases[] = {
      {"letter", {Kind::keyPress, 30, u'a'}, true},
      {"Enter", {Kind::keyPress, 28, u'\r'}, true},
      {"Escape", {Kind::keyPress, 1, 27}, true},
      {"Ctrl+C with input mode 0", {Kind::keyPress, 46, 3}, true},
      {"arrow up, no character", {Kind::keyPress, 72, 0}, true},
      {"F1, no character", {Kind::keyPress, 59, 0}, true},
      {"Ctrl alone", {Kind::keyPress, 29, 0}, false},
      {"left Shift alone", {Kind::keyPress, 42, 0}, false},
      {"right Shift alone", {Kind::keyPress, 54, 0}, false},
      {"Alt alone", {Kind::keyPress, 56, 0}, false},
      {"Caps Lock", {Kind::keyPress, 58, 0}, false},
      {"Num Lock", {Kind::keyPress, 69, 0}, false},
      {"Scroll Lock", {Kind::keyPress, 70, 0}, false},
      // A modifier's scan code with a character is a real key (an input method may send one).
      {"scan code 29 with a character", {Kind::keyPress, 29, u'x'}, true},
      {"key release of a letter", {Kind::keyRelease, 30, u'a'}, false},
      {"mouse, size, menu or focus", {Kind::other, 0, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(countsAsKeyPress(c.event), c.counts);
  }
}
