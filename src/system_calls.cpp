/*
 * Wraps POSIX calls so that read, write and waitpid repeat only on EINTR and hand back any other
 * result, which write_all then builds on to finish short writes.
 */
#include "system_calls.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

ssize_t read_once(int fd, void *bytes, size_t size)
{
    ssize_t got;
    do
        got = read(fd, bytes, size);
    while (got < 0 && errno == EINTR);
    return got;
}

ssize_t write_once(int fd, const void *bytes, size_t length)
{
    ssize_t written;
    do
        written = write(fd, bytes, length);
    while (written < 0 && errno == EINTR);
    return written;
}

void write_all(int fd, const void *bytes, size_t length)
{
    const char *rest = static_cast<const char *>(bytes);
    while (length > 0) {
        ssize_t written = write_once(fd, rest, length);
        // Stopping at 0 as well as at -1 keeps a write that takes nothing from looping forever.
        if (written <= 0)
            return;
        // After 4 of 10 bytes, the next write starts at byte 4 with 6 left.
        rest += written;
        length -= static_cast<size_t>(written);
    }
}

pid_t wait_for(pid_t pid, int &status, int options)
{
    pid_t changed;
    do
        changed = waitpid(pid, &status, options);
    while (changed < 0 && errno == EINTR);
    return changed;
}

void close_quietly(int fd)
{
    if (fd >= 0)
        (void)close(fd);
}

/* The C library may insist that these results are looked at. */
void change_directory(const char *path)
{
    int changed = chdir(path);
    (void)changed;
}

void truncate_file(int fd, off_t length)
{
    int cut = ftruncate(fd, length);
    (void)cut;
}

int own_descriptor(int fd)
{
    if (fd >= 0 && fd <= STDERR_FILENO) {
        // Takes the lowest free number from 3 up; a failed copy gives -1, which skips the flag
        // below.
        int moved = fcntl(fd, F_DUPFD, STDERR_FILENO + 1);
        close_quietly(fd);
        fd = moved;
    }
    // Set after the move, since F_DUPFD leaves close-on-exec off in the copy.
    if (fd >= 0 && fcntl(fd, F_SETFD, FD_CLOEXEC) != 0) {
        close_quietly(fd);
        fd = -1;
    }
    return fd;
}
