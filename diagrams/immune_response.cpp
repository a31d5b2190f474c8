// The immune response: three bacteria enter, the B cell alerts the T cell,
// the T cell commands the macrophage, antibodies stop the bacteria, and the
// macrophage eats them and walks back. One key press a step.

#include "diagrams/defence_routines.h"
#include "diagrams/diagrams.h"
#include "display/waits.h"

namespace morvalix {

namespace {

const DefenceTexts kDefenceTexts{
    .invasion = {6, 5, "細菌が侵入"},
    .wordGoesOut = {"細", "菌", "侵", "入", "の", "連", "絡", "が ", "ゆ", "く "},
    .command = {19, 31, "Ｔ細胞から指令が出る"},
    .antibodies = {12, 39, "抗体が出て細菌の動きを止める"},
    .eaten = ScreenLine{6, 2, "細菌が食べられた"},
};

}  // namespace

void showImmuneResponse(Screen& screen, const SpriteSet& sprites) {
  screen.setColors(kWhite, kBlack);
  screen.clear();

  screen.printAt({1, 15, "免疫反応　　　　スペースバーを押して下さい"});
  drawBCellFigure(screen);
  drawTCellFigure(screen);
  screen.putXor(sprites[SpriteId::MacrophageB], 79, 32);

  defenceSequence(screen, sprites, kDefenceTexts);

  screen.printAt({8, 2, "このように、いろいろな種類の白血球が"});
  screen.printAt({10, 2, "協力して、病原体の侵入を防いでいる"});
  waitForY(screen);

  screen.setColors(kWhite, kBlue);
  screen.clear();
}

}  // namespace morvalix
