/* The launcher's own file, and whether it runs under itself: a program path
   that names the launcher would start launchers inside launchers without end,
   and so would a wrapper script that starts the launcher again. */
#ifndef NESTING_H
#define NESTING_H

#include <sys/types.h>

/* A file as the system tells files apart. */
struct file_identity {
    dev_t device;
    ino_t inode;
};

/* Identifies the launcher's own executable file through /proc/self/exe; false
   where /proc is not mounted, and then neither check below can be made. */
bool identify_this_launcher(file_identity &self);

/* Whether `path` names the launcher's own executable file; false without
   `self`. */
bool is_this_launcher(const char *path, const file_identity *self);

/* The parent's number in one line of /proc/PID/stat, "PID (NAME) S PPID ...":
   the name may hold blanks, parentheses and newlines, so it ends at the last
   ')'. 0 where the field is missing or is no number a pid can be. */
pid_t parent_in_process_stat(const char *line);

/* Whether one of the launcher's ancestors, up to a bounded number of them, runs
   the launcher's own file. */
bool started_under_itself(const file_identity &self);

#endif
