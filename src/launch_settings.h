/* The launcher's one setting, the program name, and the two paths made from it.
   Each lives in a fixed buffer of the function that needs it, for as long as the
   process: nothing is allocated, so nothing needs freeing. */
#ifndef LAUNCH_SETTINGS_H
#define LAUNCH_SETTINGS_H

enum {
    NAME_SIZE = 256,        /* a name of at most 255 bytes and its zero */
    LOG_PATH_SIZE = 512,    /* the name, "_launcher.log" and the zero fit with room */
    PROGRAM_PATH_SIZE = 100 /* the directory, "/", the name and the zero */
};

enum name_status { NAME_READ, NAME_UNREADABLE, NAME_MISSING, NAME_TOO_LONG, NAME_HAS_ZERO };
enum path_status { PATH_FORMED, PATH_TOO_LONG, PATH_NO_DIRECTORY };

/* Reads the first word of "launcher.conf" into `name`, of NAME_SIZE bytes. */
name_status read_program_name(char *name);

/* The same from an open descriptor. A word that is cut by a read error, holds a
   zero byte or is too long is refused, never shortened. */
name_status read_name_from(int conf, char *name);

/* Writes the name followed by "_launcher.log" into `log_path`, of LOG_PATH_SIZE bytes. */
void log_path_for(const char *name, char *log_path);

/* Writes the current directory, "/" and the name into `program_path`, of
   PROGRAM_PATH_SIZE bytes. */
path_status program_path_for(const char *name, char *program_path);

#endif
