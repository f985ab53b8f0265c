/* The launcher's one setting, the program name, the two paths made from it, and
   the environment the program is started with. Each lives in a fixed buffer of
   the function that needs it, for as long as the process: nothing is allocated,
   so nothing needs freeing. */
#ifndef LAUNCH_SETTINGS_H
#define LAUNCH_SETTINGS_H

#include <stddef.h>

enum {
    NAME_SIZE = 256,         /* a name of at most 255 bytes and its zero */
    LOG_PATH_SIZE = 512,     /* "./", the name, "_launcher.log" and the zero fit with room */
    PROGRAM_PATH_SIZE = 100, /* the directory, "/", the name and the zero */
    ENVIRONMENT_SIZE = 1024  /* entries of the program's environment, its closing null included */
};

/* The UTF-8 byte-order mark that Windows editors may put at a file's start. */
extern const char byte_order_mark[4];
enum { BYTE_ORDER_MARK_LENGTH = sizeof byte_order_mark - 1 };

enum name_status { NAME_READ, NAME_UNREADABLE, NAME_MISSING, NAME_TOO_LONG, NAME_HAS_ZERO };
enum path_status { PATH_FORMED, PATH_TOO_LONG, PATH_NO_DIRECTORY };

/* The message, a line, for a name that could not be read: "No program name in
   launcher.conf" and so on; "Could not read launcher.conf" for NAME_UNREADABLE
   and any status but these. */
const char *name_status_message(name_status status);

/* The message for a program path too long to form, with the directory, the
   name and the path's length in bytes, in this order. */
extern const char path_too_long_format[];

/* The line for a program that could not be started, with its path and the
   reason. */
extern const char failed_start_format[];

/* Opens the file at `path` for reading if it is a regular file, without
   waiting on a FIFO; -1 otherwise. A FIFO or a device could keep the launcher
   waiting. */
int open_regular_file(const char *path);

/* Reads the first word of "launcher.conf", a regular file, into `name`, of
   NAME_SIZE bytes. */
name_status read_program_name(char *name);

/* The same from an open descriptor. A byte-order mark at the very start is
   skipped. A word that is cut by a read error, holds a zero byte or is too long
   is refused, never shortened. */
name_status read_name_from(int conf, char *name);

/* Writes the log path into `log_path`, of LOG_PATH_SIZE bytes: the name followed
   by "_launcher.log", relative to the current directory as the program path is,
   so that a name with a leading "/" gets "./" in front. */
void log_path_for(const char *name, char *log_path);

/* Writes the current directory, "/" and the name into `program_path`, of
   PROGRAM_PATH_SIZE bytes. */
path_status program_path_for(const char *name, char *program_path);

/* Fills `environment`, of `size` entries, with the entries of `received` in their
   order, less every one that sets the variable that `setting` ("NAME=value") sets,
   then `setting` itself and the closing null: the variable is set exactly once,
   however often it was received. False when the entries do not fit. */
bool program_environment(char *const *received, char *setting, char **environment, size_t size);

#endif
