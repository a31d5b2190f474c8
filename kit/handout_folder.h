#pragma once
// The folder a handout is written to. A handout records the files it wrote
// in its list (`.morvalix-handout-files`, beside the marker); a new handout
// changes only those, and every other file in the folder (the teacher's
// worksheets, a folder of marks, a link) stays where it is, byte for byte.
// A file of the teacher's where the new handout has one of its own is never
// overwritten: the run is refused, naming it.
//
// The new handout is written in a hidden folder beside DIR, given links to
// the teacher's files, and swapped with DIR in one step (so DIR always holds
// either the earlier or the new handout, whole); the earlier one is then
// removed. Signals (HUP, INT, QUIT, TERM) are held while this runs: one that
// arrives before the swap removes the hidden folder, one after it lets the
// run finish, and either then ends the program. A run killed outright leaves
// the hidden folder, which the next run recognises and clears. Where DIR
// cannot be swapped (the top of a mounted drive, a folder in a parent that
// cannot be written, a drive without hard links) the handout is written in
// place, file by file, with one line saying so: the teacher's files are as
// safe, but an interruption can leave part of the earlier handout beside
// part of the new one.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/handout.h"

namespace morvalix {

// The list of the handout's own files, beside the marker.
inline constexpr std::string_view kHandoutManifest = ".morvalix-handout-files";

// Returned by HandoutOptions::atStep to end the run there at once, as if the
// program had been killed: nothing is cleaned up.
inline constexpr int kHandoutStopHere = -1;

// Writes the handout's files into the folder `root` (which exists), adding
// each one to `written` with its name inside the folder; false with one line
// in `error` on failure.
using HandoutContents = std::function<bool(const std::string& root, std::vector<HandoutFile>& written,
                                           std::string& error, const HandoutOptions& options)>;

// Writes what `contents` writes to `dir` as a handout, as described above.
bool writeHandoutFolder(const std::string& dir, const HandoutContents& contents, std::vector<HandoutFile>& written,
                        std::string& error, const HandoutOptions& options = {});

}  // namespace morvalix
