#include "console/key_event.h"

namespace {

// Scan codes of the keys that are held or toggled rather than pressed on their own.
bool isModifierOrLock(unsigned scanCode) {
  switch (scanCode) {
    case 29:  // Ctrl
    case 42:  // left Shift
    case 54:  // right Shift
    case 56:  // Alt
    case 58:  // Caps Lock
    case 69:  // Num Lock
    case 70:  // Scroll Lock
      return true;
    default:
      return false;
  }
}

}  // namespace

bool countsAsKeyPress(const ConsoleInputEvent& event) {
  if (event.kind != ConsoleInputEvent::Kind::keyPress) return false;
  return event.character != 0 || !isModifierOrLock(event.scanCode);
}
