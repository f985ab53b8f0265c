/* The game directory as the launcher will find it on the card: launcher.conf,
   the program it names and that program's path on the device, the names as
   FAT holds them, and the libraries in Corvelane/. */
#ifndef GAME_CHECK_H
#define GAME_CHECK_H

#include "options.h"
#include "report.h"

#include <string>

/* Checks the directory that `options` name, its findings into `to`; false,
   with why in `why`, when it cannot be read or is no game directory. */
bool check_game_directory(const check_options &options, report &to, std::string &why);

#endif
