# The card workflow's last words: where the card zip is, and launcher-check,
# or how to get the check where this PC could not build it.
#   -D ZIP=FILE -D CHECK=FILE (empty where the check was not built)
message("The card zip, to unpack into the game's directory on the card:\n  ${ZIP}")
if(CHECK)
  message("launcher-check, to check the game's directory on this PC before it goes to the card:\n"
          "  ${CHECK} mygame/")
else()
  message("launcher-check was not built: it needs this PC's own C and C++ compilers.\n"
          "  Install them (Debian: apt-get install g++), then run the card workflow again.")
endif()
