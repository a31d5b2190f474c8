// HIV infection and the onset of AIDS, in five scenes: the HIV enters the
// T cell; hidden there, it lets the defence work as before; when it wakes it
// destroys the T cell and the defence fails; viruses and bacteria swarm over
// the screen; the closing captions sum it up.

#include "diagrams/defence_routines.h"
#include "diagrams/diagrams.h"
#include "display/waits.h"

namespace morvalix {

namespace {

// Hidden in the T cell, the HIV lets the defence work as before; only the
// texts differ from the immune response, and the macrophage eats in silence.
const DefenceTexts kDefenceTexts{
    .invasion = {6, 5, "細菌が侵入"},
    .wordGoesOut = {"細", "菌", "侵", "入", "の", "連", "絡", "は ", "ゆ", "く "},
    .command = {19, 31, "指令は出る"},
    .antibodies = {12, 39, "抗体は出る"},
    .eaten = std::nullopt,
};

void drawCellsAndMacrophage(Screen& screen, const SpriteSet& sprites) {
  drawBCellFigure(screen);
  drawTCellFigure(screen);
  screen.putXor(sprites[SpriteId::MacrophageB], 79, 32);
}

void infection(Screen& screen, const SpriteSet& sprites) {
  screen.setColors(kWhite, kBlack);
  screen.clear();
  drawCellsAndMacrophage(screen, sprites);
  screen.printAt({1, 7, "     " "ＨＩＶに感染" "　　　" "      " "　" "スペースバーを押す"});
  screen.printAt({4, 1, "ＨＩＶ"});

  int x = 40;
  int y = 335;
  putHivTriad(screen, sprites, x, y);
  waitAnyKey(screen);
  // The triad travels into the T cell; the last move goes straight on to the
  // next scene without a wait.
  while (true) {
    putHivTriad(screen, sprites, x, y);
    x += 27;
    y -= 15;
    putHivTriad(screen, sprites, x, y);
    if (x > 420) {
      break;
    }
    waitAnyKey(screen);
  }
}

void hiddenInfection(Screen& screen, const SpriteSet& sprites) {
  screen.printAt({17, 69, "ＨＩＶが"});
  screen.printAt({19, 69, "Ｔ細胞に"});
  screen.printAt({21, 69, "かくれた"});

  defenceSequence(screen, sprites, kDefenceTexts);

  screen.printAt({10, 2, "ＨＩＶに感染していても"});
  screen.printAt({12, 2, "免疫機構は正常に働く"});
  waitForY(screen);
}

void onset(Screen& screen, const SpriteSet& sprites) {
  screen.clear();
  screen.printAt({1, 7, "エイズが発症したらどうなるか" "      " "　" "スペースバーを押す"});
  drawCellsAndMacrophage(screen, sprites);

  putHivTriad(screen, sprites, 445, 110);
  waitAnyKey(screen);
  screen.printAt({17, 69, "ＨＩＶが"});
  waitAnyKey(screen);
  screen.printAt({19, 69, "目を覚ます"});
  waitAnyKey(screen);
  screen.printAt({21, 69, "Ｔ細胞を破壊"});
  waitAnyKey(screen);
  screen.printAt({23, 49, "エイズ発症"});
  waitAnyKey(screen);

  // The T cell is gone; the particles stand alone on black.
  screen.filledBox(415, 160, 527, 48, kBlack);
  putHivTriad(screen, sprites, 445, 110);

  advanceBacteria(screen, sprites, 4, {6, 15, "細菌が侵入しても"});
  flashSignal(screen, {431, 271}, {527, 160}, 20);
  screen.printAt({10, 53, "抗体が出ない"});
  waitAnyKey(screen);
  screen.pause(800);
  screen.printAt({19, 31, "指令が出ない"});
  waitAnyKey(screen);
  waitAnyKey(screen);
  screen.printAt({2, 49, "Ｂ細胞破壊"});
  waitAnyKey(screen);

  // The B cell is gone; bacteria stand where it was.
  screen.filledBox(319, 368, 527, 256, kBlack);
  const Sprite& bacterium = sprites[SpriteId::Bacterium];
  screen.putXor(bacterium, 447, 336);
  screen.putXor(bacterium, 447, 304);
  screen.putXor(bacterium, 447, 271);
  waitForY(screen);
}

void swarm(Screen& screen, const SpriteSet& sprites) {
  scatterSwarm(screen, sprites);
  screen.clear();
  scatterSwarm(screen, sprites);
}

void closing(Screen& screen) {
  screen.clear();
  screen.printAt({5, 7, "ＨＩＶがＴ細胞を破壊した"});
  screen.printAt({9, 17, "免疫機構が働かないので"});
  screen.printAt({13, 27, "ウイルスや細菌が好き勝手に"});
  screen.printAt({17, 37, "あばれ回る"});
  waitForY(screen);
  screen.setColors(kWhite, kBlue);
  screen.clear();
}

}  // namespace

void showHivInfectionAndOnset(Screen& screen, const SpriteSet& sprites) {
  infection(screen, sprites);
  hiddenInfection(screen, sprites);
  onset(screen, sprites);
  swarm(screen, sprites);
  closing(screen);
}

}  // namespace morvalix
