#ifndef RUNTIME_SYS_STAT_H
#define RUNTIME_SYS_STAT_H

#include <sys/types.h>

#include "card_runtime.h"

#define S_IFMT 0170000
#define S_IFSOCK 0140000
#define S_IFLNK 0120000
#define S_IFREG 0100000
#define S_IFBLK 0060000
#define S_IFDIR 0040000
#define S_IFCHR 0020000
#define S_IFIFO 0010000

#define S_IXUSR 0100
#define S_IXGRP 0010
#define S_IXOTH 0001

#define S_ISREG(mode) (((mode)&S_IFMT) == S_IFREG)
#define S_ISDIR(mode) (((mode)&S_IFMT) == S_IFDIR)
#define S_ISFIFO(mode) (((mode)&S_IFMT) == S_IFIFO)
#define S_ISCHR(mode) (((mode)&S_IFMT) == S_IFCHR)
#define S_ISBLK(mode) (((mode)&S_IFMT) == S_IFBLK)
#define S_ISLNK(mode) (((mode)&S_IFMT) == S_IFLNK)
#define S_ISSOCK(mode) (((mode)&S_IFMT) == S_IFSOCK)

RUNTIME_BEGIN_DECLS

/* The kernel's 32-bit struct stat of the stat and fstat calls, laid out alike
   under the old ARM ABI and EABI (stat64's is not). Linux 2.4 fills st_dev and
   st_rdev with 16 bits and zeros after them, which reads the same. */
struct stat {
    unsigned long st_dev;
    unsigned long st_ino;
    unsigned short st_mode;
    unsigned short st_nlink;
    unsigned short st_uid;
    unsigned short st_gid;
    unsigned long st_rdev;
    unsigned long st_size;
    unsigned long st_blksize;
    unsigned long st_blocks;
    unsigned long st_atime;
    unsigned long st_atime_nsec;
    unsigned long st_mtime;
    unsigned long st_mtime_nsec;
    unsigned long st_ctime;
    unsigned long st_ctime_nsec;
    unsigned long st_unused[2];
};

int stat(const char *path, struct stat *status);
int fstat(int fd, struct stat *status);
/* As stat, but of a symbolic link itself rather than what it names. */
int lstat(const char *path, struct stat *status);

RUNTIME_END_DECLS

#endif
