#!/usr/bin/env bash
# Dependencies point one way: platform and resources <- text <- drive <- source, destination (the
# player hosting beside them, on the platform) <- job <- ui <- controller <- app <- main.cpp, and
# the media engine on the platform alone. The application folders know the media player only through the contract in platform/wmp,
# and widgets stay out of the folders (and their tests) that must run without a screen.
set -uo pipefail
cd "$1"
status=0
check() { # description, folders, forbidden include pattern
  local what="$1" pattern="$3"
  # shellcheck disable=SC2086
  hits=$(grep -rnE "#include [<\"]($pattern)" $2 2>/dev/null)
  if [ -n "$hits" ]; then
    echo "layering: $what"
    echo "$hits"
    status=1
  fi
}
check "application code includes the media engine" "app controller job player source destination drive text ui resources" "mediaengine/"
check "the platform layer includes a layer above it" "platform" "(app|controller|player|source|destination|drive|ui|resources|mediaengine|text|job|tools)/"
check "the text rules include a layer above them" "text" "(app|controller|player|source|destination|drive|ui|resources|mediaengine|job|tools)/"
check "the drive base includes a layer above it" "drive" "(app|controller|job|ui|source|destination|player|tools|mediaengine)/"
check "a subsystem below the windows includes the controls" "source destination player" "ui/"
check "the job includes the windows above it" "job" "(ui|controller|app|tools)/"
check "the engine's core includes its object model" "mediaengine/core" "mediaengine/model/"
check "the engine's halves include its entry above them" "mediaengine/core mediaengine/model" "mediaengine/MediaEngine\\.h"
check "a window or subsystem includes the application object" "controller job player source destination drive text ui resources" "app/"
check "the media engine includes application code" "mediaengine" "(app|controller|job|player|source|destination|drive|text|ui|tools)/"
check "the player hosting includes the drives, the job or the window" "player" "(drive|source|destination|job|controller|app)/"
check "the CD source includes the destination, the player hosting, the job or the window" "source" "(destination|player|job|controller|app)/"
check "the destination includes the CD source, the job or the window" "destination" "(source|job|controller|app)/"
check "the controls include a subsystem" "ui" "(player|source|destination|controller|app)/"
check "the window includes the application layer above it" "controller" "app/"
check "the program's layers include the tools (the unattended run, ollivane-rip)" "platform text drive job resources mediaengine ui source destination player controller app" "tools/"
check "widgets outside the window folders" "platform text drive job resources mediaengine app player source destination" "Qt(Widgets|Gui)|QWidget|QDialog|QPainter|QApplication"
# Their tests run under a QCoreApplication: no widgets there either.
check "widgets in the tests of the folders that run without a screen" "tests/text tests/drive tests/job tests/player tests/source tests/destination tests/support/job tests/support/views" "Qt(Widgets|Gui)|QWidget|QDialog|QPainter|QApplication|ui/|controller/"
[ $status -eq 0 ] && echo "layering: dependencies point one way"
exit $status
