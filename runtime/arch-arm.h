/* System calls on 32-bit ARM Linux, under both of its conventions at once.

   The old ARM ABI (Linux 2.4, and later kernels built with OABI compatibility)
   reads the call's number from the immediate of the swi instruction, 0x900000
   plus the number; EABI kernels read it from r7 and ignore the immediate. Each
   call here does both, so one binary serves every kernel, provided each call
   has the same number and the same argument and structure layout under both
   conventions, and exists in Linux 2.4. The calls below are all of them: the
   device tests compare this list with the calls the launcher makes. Where EABI
   lacks a call or its layout differs (waitpid, exit_group, stat64), the call
   used is the one both share (wait4, exit, stat). The runtime never makes
   sigreturn itself: the kernel's own code does, as a caught signal's handler
   returns, under both conventions at once. The user and group calls are
   the 16-bit ones, which both conventions have, as stat's st_uid and st_gid
   are; lstat is the one of the same 32-bit struct stat as stat's. ioctl is
   made only for a terminal's foreground process group (TIOCGPGRP and
   TIOCSPGRP, the same numbers under both conventions). vfork is made in
   assembly, in syscalls.c: it returns twice on one stack.

   Arguments go in r0 to r3; the result comes back in r0, -4095 to -1 being an
   error number. The kernel preserves every other register. */
#ifndef RUNTIME_ARCH_ARM_H
#define RUNTIME_ARCH_ARM_H

#define SYS_exit 1
#define SYS_read 3
#define SYS_write 4
#define SYS_open 5
#define SYS_close 6
#define SYS_execve 11
#define SYS_chdir 12
#define SYS_getpid 20
#define SYS_lseek 19
#define SYS_sync 36
#define SYS_kill 37
#define SYS_pipe 42
#define SYS_geteuid 49
#define SYS_getegid 50
#define SYS_ioctl 54
#define SYS_fcntl 55
#define SYS_setpgid 57
#define SYS_dup2 63
#define SYS_getppid 64
#define SYS_getpgrp 65
#define SYS_getgroups 80
#define SYS_ftruncate 93
#define SYS_stat 106
#define SYS_lstat 107
#define SYS_fstat 108
#define SYS_wait4 114
#define SYS_sigreturn 119
#define SYS_uname 122
#define SYS_getpgid 132
#define SYS_getsid 147
#define SYS_rt_sigaction 174
#define SYS_rt_sigprocmask 175
#define SYS_rt_sigpending 176
#define SYS_rt_sigtimedwait 177
#define SYS_getcwd 183
#define SYS_vfork 190

#define OABI_SYSCALL_BASE 0x900000

/* The device tests also build the runtime with an immediate of 0, which makes
   an emulator that honours the immediate read r7 instead, as an EABI kernel
   does: so both halves of each call are tested. */
#ifdef RUNTIME_NUMBER_IN_R7_ONLY
#define SWI_IMMEDIATE(number) 0
#else
#define SWI_IMMEDIATE(number) (OABI_SYSCALL_BASE + (number))
#endif

/* Each call sets only the registers that carry its arguments: the kernel reads
   no others, and the card binary is the smaller for it. */
#define ARM_SWI(number, result_constraint, ...)                                                    \
    register long r7 __asm__("r7") = (number);                                                     \
    __asm__ volatile("swi %[immediate]"                                                            \
                     : result_constraint(r0)                                                       \
                     : "r"(r7), [immediate] "i"(SWI_IMMEDIATE(number))__VA_ARGS__                  \
                     : "memory", "cc")

#define arm_syscall0(number)                                                                       \
    __extension__({                                                                                \
        register long r0 __asm__("r0");                                                            \
        ARM_SWI(number, "=r");                                                                     \
        r0;                                                                                        \
    })

#define arm_syscall1(number, a)                                                                    \
    __extension__({                                                                                \
        register long r0 __asm__("r0") = (long)(a);                                                \
        ARM_SWI(number, "+r");                                                                     \
        r0;                                                                                        \
    })

#define arm_syscall2(number, a, b)                                                                 \
    __extension__({                                                                                \
        register long r0 __asm__("r0") = (long)(a);                                                \
        register long r1 __asm__("r1") = (long)(b);                                                \
        ARM_SWI(number, "+r", , "r"(r1));                                                          \
        r0;                                                                                        \
    })

#define arm_syscall3(number, a, b, c)                                                              \
    __extension__({                                                                                \
        register long r0 __asm__("r0") = (long)(a);                                                \
        register long r1 __asm__("r1") = (long)(b);                                                \
        register long r2 __asm__("r2") = (long)(c);                                                \
        ARM_SWI(number, "+r", , "r"(r1), "r"(r2));                                                 \
        r0;                                                                                        \
    })

#define arm_syscall4(number, a, b, c, d)                                                           \
    __extension__({                                                                                \
        register long r0 __asm__("r0") = (long)(a);                                                \
        register long r1 __asm__("r1") = (long)(b);                                                \
        register long r2 __asm__("r2") = (long)(c);                                                \
        register long r3 __asm__("r3") = (long)(d);                                                \
        ARM_SWI(number, "+r", , "r"(r1), "r"(r2), "r"(r3));                                        \
        r0;                                                                                        \
    })

#endif
