// Which console input events count as a key press when the report polls the keyboard. Kept
// apart from the console so that the rule can be tested on every platform.
#pragma once

// One pending console input event, reduced to what the decision needs.
struct ConsoleInputEvent {
  enum class Kind {
    keyPress,
    keyRelease,
    other,  // mouse, window size, menu and focus events
  };
  Kind kind = Kind::other;
  unsigned scanCode = 0;  // of a key event
  char16_t character = 0;  // of a key event; 0 when the key carries none
};

// Whether the event stops a report: every key press except a lone modifier or lock key
// (Ctrl, Shift, Alt, Caps Lock, Num Lock, Scroll Lock) that carries no character.
bool countsAsKeyPress(const ConsoleInputEvent& event);
