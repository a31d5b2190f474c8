// The immune response: three bacteria enter, the B cell alerts the T cell,
// the T cell commands the macrophage, antibodies stop the bacteria, and the
// macrophage eats them and walks back. One key press a step.

#include <array>
#include <string_view>

#include "diagrams/defence_routines.h"
#include "diagrams/diagrams.h"
#include "lesson/frame_protocol.h"

namespace morvalix {

namespace {

// One item a row, rows 6 to 15 of column 73.
constexpr std::array<std::string_view, 10> kWordGoesOut{
    "細", "菌", "侵", "入", "の", "連", "絡", "が ", "ゆ", "く "};

}  // namespace

void showImmuneResponse(Screen& screen, const SpriteSet& sprites) {
  screen.setColors(kWhite, kBlack);
  screen.clear();

  screen.printAt({1, 15, "免疫反応　　　　スペースバーを押して下さい"});
  drawBCellFigure(screen);
  drawTCellFigure(screen);
  screen.putXor(sprites[SpriteId::MacrophageB], 79, 32);

  advanceBacteria(screen, sprites, 3, {6, 5, "細菌が侵入"});

  for (std::size_t i = 0; i < kWordGoesOut.size(); ++i) {
    screen.printAt({6 + static_cast<int>(i), 73, kWordGoesOut[i]});
  }

  flashSignal(screen, {431, 271}, {527, 160}, 30);
  screen.printAt({19, 31, "Ｔ細胞から指令が出る"});
  flashSignal(screen, {415, 155}, {175, 193}, 100);

  // The macrophage wakes: its mouth opens.
  screen.filledBox(79, 192, 239, 32, kBlack);
  screen.putXor(sprites[SpriteId::MacrophageA], 79, 32);
  screen.printAt({12, 39, "抗体が出て細菌の動きを止める"});

  antibodyBurst(screen);
  clearDefenceNotices(screen);

  macrophageSortie(screen, sprites, ScreenLine{6, 2, "細菌が食べられた"});

  screen.printAt({8, 2, "このように、いろいろな種類の白血球が"});
  screen.printAt({10, 2, "協力して、病原体の侵入を防いでいる"});
  waitForY(screen);

  screen.setColors(kWhite, kBlue);
  screen.clear();
}

}  // namespace morvalix
