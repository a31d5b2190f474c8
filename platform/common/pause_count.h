#pragma once
// How long one count of a pause lasts in the window and in the page.

namespace morvalix {

// One count of the original's empty pause loop. The lesson pauses 20, 30,
// 100 and 800 counts: a flash of the B cell's signal is then 30 ms on, the
// T cell's command 100 ms, and the pause between "no antibodies" and "no
// command" most of a second.
inline constexpr double kMillisecondsPerCount = 1.0;

}  // namespace morvalix
