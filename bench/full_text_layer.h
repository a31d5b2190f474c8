#pragma once
// The screen both compose timings measure, natively and in wasm, so that
// their figures compare: every cell holds a double-width kanji or a letter,
// in changing colours, over a page with drawing on it.

#include <string>

#include "display/screen.h"

namespace morvalix::bench {

inline void fillFullTextLayer(Screen& screen) {
  screen.setPages(0, 0);
  screen.setColors(7, 1);
  screen.clear();
  for (int y = 0; y < kPageHeight; y += 8) screen.line(0, y, kPageWidth - 1, kPageHeight - 1 - y, (y / 8) % 8);
  screen.circle(320, 200, 150, 5);
  screen.paint(320, 200, 5, 5);
  static const char* const kKanji[] = {"免", "疫", "細", "胞", "感", "染", "抗", "体"};
  for (int row = 1; row <= kTextRows; ++row) {
    screen.locate(row, 1);
    int column = 1;
    int k = row;
    while (column <= kTextColumns) {
      screen.setColors(k % 7 + 1);
      if (k % 3 != 0 && column < kTextColumns) {
        screen.print(kKanji[k % 8]);
        column += 2;
      } else {
        screen.print(std::string(1, static_cast<char>('A' + k % 26)));
        column += 1;
      }
      ++k;
    }
  }
}

}  // namespace morvalix::bench
