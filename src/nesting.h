/* The launcher's own file, and whether it runs under itself: a program path
   that names the launcher would start launchers inside launchers without end,
   and so would a wrapper script that starts the launcher again. A card's FAT
   holds no links, so the launcher there is often a copy of itself under
   another name: a file of the same bytes is the launcher too. */
#ifndef NESTING_H
#define NESTING_H

#include <sys/types.h>

/* A file as the system tells files apart, and its size, which a copy of it
   shares. */
struct file_identity {
    dev_t device;
    ino_t inode;
    off_t size;
};

/* Identifies the launcher's own executable file through /proc/self/exe; false
   where /proc is not mounted, and then neither check below can be made. */
bool identify_this_launcher(file_identity &self);

/* Whether `path` names the launcher's own executable file, or a regular file
   of its size whose bytes are its bytes; false without `self`. The bytes are
   read through /proc/self/exe: where the launcher's own file cannot be read
   (an execute-only one), only the file itself is recognised. */
bool is_this_launcher(const char *path, const file_identity *self);

/* The parent's number in one line of /proc/PID/stat, "PID (NAME) S PPID ...":
   the name may hold blanks, parentheses and newlines, so it ends at the last
   ')'. 0 where the field is missing or is no number a pid can be. Gives in
   `text_size` the size of the process's text, its end address (the 27th
   field) less its start (the 26th), or 0 where the line does not hold both,
   each ended by a blank, or they read 0 or the end is not past the start. */
pid_t parse_process_stat(const char *line, unsigned long &text_size);

/* Whether one of the launcher's ancestors, up to a bounded number of them, runs
   the launcher's own file or a copy of it. */
bool started_under_itself(const file_identity &self);

#endif
