/* The system calls that only the emulated handheld's own programs make: its
   init, its stand-in menu and the test games. They are not the launcher's, so
   they live here rather than in the card's runtime (kill and setpgid, which the
   launcher makes too, are the runtime's); each has the same number and layout
   under the old ARM ABI and EABI. */
#ifndef GUEST_CALLS_H
#define GUEST_CALLS_H

#include <sys/types.h>

/* The 32-bit time of nanosleep and clock_gettime, which an EABI kernel keeps only with
   COMPAT_32BIT_TIME. */
struct timespec {
    long tv_sec;
    long tv_nsec;
};

/* One entry of getdents: the record's length says where the next one starts. */
struct linux_dirent {
    unsigned long d_ino;
    unsigned long d_off;
    unsigned short d_reclen;
    char d_name[1];
};

int mount(const char *source, const char *target, const char *type, unsigned long flags,
          const void *data);
int umount(const char *target);
/* Restarts the machine; qemu's -no-reboot turns that into its end. */
int restart(void);
int nanosleep(const struct timespec *length, struct timespec *left);
/* The clock that no one sets, as the kernel's 32-bit time gives it. */
#define CLOCK_MONOTONIC 1
int clock_gettime(int clock, struct timespec *now);
int getdents(int fd, struct linux_dirent *entries, unsigned int size);
/* A child that is a copy of the caller: the guests' programs go on in both. */
pid_t fork(void);

/* The whole text on the descriptor, or as much as it takes. */
void put(int fd, const char *text);
void sleep_ms(long ms);

#endif
