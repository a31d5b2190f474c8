# The lesson content's version: the first 16 hexadecimal digits of a SHA-256
# over the lesson's own sources (the screen model, the lesson engine, the
# frame table and the diagrams), each named by its path under the source
# tree. Any change to a text, a frame or a diagram changes it (an edited
# comment too, which is the price of reading no more than the files), so that
# progress kept by one build is never replayed into a lesson that another
# build changed. Run as a script at build time:
#
#   cmake -DROOT=<source tree> -DOUT=<file.cpp> -P content_version.cmake
#
# The file is rewritten only when the version changes.
file(GLOB SOURCES ${ROOT}/display/*.cpp ${ROOT}/display/*.h ${ROOT}/lesson/*.cpp ${ROOT}/lesson/*.h
     ${ROOT}/content/*.cpp ${ROOT}/content/*.h ${ROOT}/diagrams/*.cpp ${ROOT}/diagrams/*.h)
# The notes of today's facts stand beside the screens, never on them, and
# what a screen reader announces is read from them: a new note or wording
# leaves the keys of a lesson replaying to the same screens.
list(FILTER SOURCES EXCLUDE REGEX "/(content/notes|lesson/notes_on_screen|lesson/announcement)\\.(cpp|h)$")
list(SORT SOURCES)
set(digest "")
foreach(source IN LISTS SOURCES)
  file(RELATIVE_PATH name ${ROOT} ${source})
  file(SHA256 ${source} hash)
  string(APPEND digest "${name} ${hash}\n")
endforeach()
string(SHA256 version "${digest}")
string(SUBSTRING ${version} 0 16 version)
set(text "// Made at build time by tools/content_version.cmake.\n#include \"platform/common/content_version.h\"\n\nnamespace morvalix {\nstd::string_view lessonContentVersion() { return \"${version}\"; }\n}  // namespace morvalix\n")
if(EXISTS ${OUT})
  file(READ ${OUT} old)
  if(old STREQUAL text)
    return()
  endif()
endif()
file(WRITE ${OUT} "${text}")
