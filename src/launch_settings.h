/* The launcher's one setting, the program name, the two paths made from it, and
   the environment the program is started with. Each lives in a fixed buffer of
   the function that needs it, for as long as the process: nothing is allocated,
   so nothing needs freeing. */
#ifndef LAUNCH_SETTINGS_H
#define LAUNCH_SETTINGS_H

#include "shown_bytes.h"

#include <stddef.h>

enum {
    NAME_SIZE = 256,         /* a name of at most 255 bytes and its zero */
    LOG_PATH_SIZE = 512,     /* "./", the name, "_launcher.log" and the zero fit with room */
    PROGRAM_PATH_SIZE = 100, /* the directory, "/", the name and the zero */
    ENVIRONMENT_SIZE = 1024, /* entries of the program's environment, its closing null included */
    WORD_QUOTED = 32         /* the most bytes quoted of a word of launcher.conf */
};

enum {
    /* The program path as a line shows it, each byte in at most four, and its
       zero. */
    SHOWN_PATH_SIZE = SHOWN_BYTE_SIZE * (static_cast<int>(PROGRAM_PATH_SIZE) - 1) + 1
};

/* Said where the name in launcher.conf starts with "/": it is taken within the
   current directory all the same. */
extern const char absolute_name_hint[];

enum name_status { NAME_READ, NAME_UNREADABLE, NAME_MISSING, NAME_TOO_LONG, NAME_HAS_ZERO };
enum path_status { PATH_FORMED, PATH_TOO_LONG, PATH_NO_DIRECTORY };

/* The line that says why no program name was read, with its newline. */
const char *name_failure_line(name_status status);

/* The line for a program path too long to form: path_too_long, the path (the
   directory, "/" and the name) and its length in bytes, then shorter_path, in
   this order. Where the directory cannot be read, the line is path_too_long
   and shorter_path alone. */
extern const char path_too_long_format[];
extern const char path_too_long[];
extern const char shorter_path[];

/* The line for a program that could not be started, with its path and the
   reason. */
extern const char failed_start_format[];

/* Reads the first word of "launcher.conf", a regular file, into `name`, of
   NAME_SIZE bytes; and where `next_word` is given, of NAME_SIZE bytes too, the
   word after it, read the same way, or an empty text for none. */
name_status read_program_name(char *name, char *next_word = NULL);

/* The same from the open descriptor `conf`. */
name_status read_program_name_from(int conf, char *name, char *next_word = NULL);

/* The same from an open descriptor. A byte-order mark at the very start is
   skipped. A word that is cut by a read error, holds a zero byte or is too long
   is refused, never shortened. Where `to_word_end` is set, the file is read a
   byte at a time, so that its offset stands right after the blank that ends
   the word, for a reader of what follows. */
name_status read_name_from(int conf, char *name, bool to_word_end = false);

/* Writes the log path into `log_path`, of LOG_PATH_SIZE bytes: the name followed
   by "_launcher.log", relative to the current directory as the program path is,
   so that a name with a leading "/" gets "./" in front. */
void log_path_for(const char *name, char *log_path);

/* Writes the current directory, "/" and the name into `program_path`, of
   PROGRAM_PATH_SIZE bytes. PATH_TOO_LONG where they do not fit, however long
   the directory; PATH_NO_DIRECTORY where it cannot be read for another
   reason. */
path_status program_path_for(const char *name, char *program_path);

/* Fills `environment`, of `size` entries, with the entries of `received` in their
   order, less every one that sets the variable that `setting` ("NAME=value") sets,
   then `setting` itself and the closing null: the variable is set exactly once,
   however often it was received. False when the entries do not fit. */
bool program_environment(char *const *received, char *setting, char **environment, size_t size);

#endif
