#include "display/waits.h"

#include <string>

namespace morvalix {

void waitAnyKey(Screen& screen) { (void)screen.waitKey(); }

void waitForY(Screen& screen) {
  screen.beginKeyWait();
  for (;;) {
    const std::string key = screen.pollKey();
    screen.locate(23, 1);
    screen.printLine("Y を押して下さい　");
    if (key == "y" || key == "Y") return;
    // Between polls the wait sleeps until the next key instead of spinning.
    screen.idleUntilKey(WaitKind::Y);
  }
}

}  // namespace morvalix
