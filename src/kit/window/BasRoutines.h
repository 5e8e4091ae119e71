#pragma once

#include <functional>

class QLineEdit;
class QObject;

// The key filter of the numeric boxes: control characters (Backspace 8, Tab 9, ...) and the
// digits 0 to 9 come back unchanged, every other character as 0, which discards the key.
int DigitKeyFilter(int keyAscii);

// A key filter sees the character code of each typed character and returns it to let it
// through, or 0 to discard it. Keys that type no character (arrows, Delete, Home) always pass.
using KeyFilter = std::function<int(int keyAscii)>;

// Applies `filter` to every character typed into `box` (the filter object is owned by the box).
// Pasted text is not filtered here: the field's own check refuses what does not convert.
void installKeyFilter(QLineEdit* box, KeyFilter filter);

// The price boxes: "." passes, every other character goes through DigitKeyFilter.
int priceKeyFilter(int keyAscii);

// Blocks every key typed into `box` except Tab and Shift+Tab, which still move the focus.
void blockTyping(QLineEdit* box);
