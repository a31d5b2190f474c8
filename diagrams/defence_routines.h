#pragma once
// The cell figures and the steps of the defence sequence that the immune
// response animation and the HIV animation both play: bacteria advancing on
// the B cell, the signal flashes, the antibodies, and the macrophage going
// out to eat the bacteria and coming back. The HIV animation also uses the
// triad of HIV particles and the swarm.

#include <array>
#include <optional>
#include <string_view>

#include "display/screen.h"
#include "diagrams/sprite_set.h"

namespace morvalix {

// The green B cell disc centred (471,312), radius 56, labelled "Ｂ細胞".
void drawBCellFigure(Screen& screen);
// The blue T cell disc centred (471,104), radius 56, with a red spike at each
// corner of the square (415,48)-(527,160), labelled "Ｔ細胞".
void drawTCellFigure(Screen& screen);

// Three HivParticle blocks at (x, y-32), (x+16, y) and (x+32, y-32). A second
// put with the same reference point removes them.
void putHivTriad(Screen& screen, const SpriteSet& sprites, int x, int y);

// Three bacteria move right towards the B cell, 16 pixels a key press, for
// 18 key presses. The caption is shown once the step number has passed the
// threshold; the bacteria of the last step stay on the page.
void advanceBacteria(Screen& screen, const SpriteSet& sprites, int threshold, const ScreenLine& caption);

// Twenty flashes of the line p-q in yellow, each held for `pauseCounts`
// counts and then drawn over in black. Reads no key.
void flashSignal(Screen& screen, Screen::Point p, Screen::Point q, int pauseCounts);

// "Y" marks spread over the text layer from below the B cell to below the
// bacteria, in eight groups with a key wait after each of the first seven.
// Nine marks remain: row 5 at columns 41, 43, 45; row 7 at 47, 49, 51; row 9
// at 43, 45, 47.
void antibodyBurst(Screen& screen);

// Erases the vertical notice in column 73 (rows 6-15) and the captions at
// row 19, column 31 and row 12, column 39 that the defence sequence shows.
void clearDefenceNotices(Screen& screen);

// Expects MacrophageA at (79,32). It walks to (255,192) in 16 key presses,
// the antibody marks and the bacteria there are erased, MacrophageB is put
// there with the caption if one is given, and after one more key press it
// walks back to (79,32) in 16 key presses: 33 key waits in all.
void macrophageSortie(Screen& screen, const SpriteSet& sprites, std::optional<ScreenLine> caption = std::nullopt);

// The texts by which an animation tells its defence sequence.
struct DefenceTexts {
  // advanceBacteria's caption.
  ScreenLine invasion;
  // Word of the invasion going out: one item a row, rows 6 to 15 of column
  // 73, printed once the bacteria have arrived.
  std::array<std::string_view, 10> wordGoesOut;
  // After the B cell's signal to the T cell.
  ScreenLine command;
  // When the macrophage opens its mouth.
  ScreenLine antibodies;
  // macrophageSortie's caption, if any.
  std::optional<ScreenLine> eaten;
};

// The defence sequence that both animations play, on the B cell, the T cell
// and MacrophageB at (79,32) already drawn: the bacteria advance (threshold
// 3), word goes out, the B cell's signal flashes (30 counts a flash), then the
// T cell's command to the macrophage (100 counts), the macrophage wakes, the
// antibodies spread, the notices are cleared and the macrophage goes out and
// back: 58 key waits. It ends with MacrophageB at (79,32) again.
void defenceSequence(Screen& screen, const SpriteSet& sprites, const DefenceTexts& texts);

// 200 bacteria and 200 HIV particles put at places drawn from the lesson's
// random sequence, four values a pair, with a pause of 20 counts between
// the bacterium and the particle of each pair. Reads no key.
void scatterSwarm(Screen& screen, const SpriteSet& sprites);

}  // namespace morvalix
