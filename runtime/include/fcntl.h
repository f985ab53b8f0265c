#ifndef RUNTIME_FCNTL_H
#define RUNTIME_FCNTL_H

#include <sys/types.h>

#include "card_runtime.h"

#define O_RDONLY 00
#define O_WRONLY 01
#define O_RDWR 02
#define O_CREAT 0100
#define O_EXCL 0200
#define O_NOCTTY 0400
#define O_TRUNC 01000
#define O_APPEND 02000
#define O_NONBLOCK 04000
/* ARM's own number: x86's and the generic one is 0400000. */
#define O_NOFOLLOW 0100000

#define F_DUPFD 0
#define F_GETFD 1
#define F_SETFD 2
#define F_GETFL 3
#define F_SETFL 4

#define FD_CLOEXEC 1

RUNTIME_BEGIN_DECLS

/* `mode` is read only with O_CREAT; the argument of F_DUPFD, F_SETFD and
   F_SETFL only by those. */
int open(const char *path, int flags, ...);
int fcntl(int fd, int command, ...);

RUNTIME_END_DECLS

#endif
