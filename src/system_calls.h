/* The system calls as the launcher makes them. Each one that a caught signal may
   interrupt is retried here, once, so that no caller writes the loop again: the
   signals the launcher holds off are caught with SA_RESTART, but a call that the
   kernel does not restart still fails with EINTR. */
#ifndef SYSTEM_CALLS_H
#define SYSTEM_CALLS_H

#include <stddef.h>
#include <sys/types.h>

/* One read, retried while interrupted: what the read gave, or -1. */
ssize_t read_once(int fd, void *bytes, size_t size);

/* One write, retried while interrupted: what the write took, or -1. */
ssize_t write_once(int fd, const void *bytes, size_t length);

/* Writes until all of `length` is taken or a write takes nothing or fails. */
void write_all(int fd, const void *bytes, size_t length);

/* Waits for the end of `pid`, or for what else `options` asks for (waitpid's),
   retried while interrupted: gives what waitpid gives, `pid` with its status in
   `status`, 0 for nothing yet (WNOHANG), or -1 when it cannot be had. */
pid_t wait_for(pid_t pid, int &status, int options);

/* Closes a descriptor of the launcher's own; a negative one is none. Nothing can
   act on a failed close, so it gives nothing. */
void close_quietly(int fd);

/* Changes the current directory. A failure leaves it as it was, and the
   launcher has nothing else to do about it, so it gives nothing. */
void change_directory(const char *path);

/* Cuts the file open at `fd` to `length` bytes. Nothing more can be done about
   a file that will not shrink, so it gives nothing. */
void truncate_file(int fd, off_t length);

/* Moves a descriptor of the launcher's own above the standard streams, closing
   its source, and marks it to close when a program replaces the process: no
   descriptor of the launcher's reaches the program or the menu, and none stands
   where the child puts the log. Gives the new descriptor, or -1 with errno. */
int own_descriptor(int fd);

#endif
