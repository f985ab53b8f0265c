/* The cases that the emulated handheld's init runs, one directory of its own on
   the card for each, started as the device menu starts the launcher: from that
   directory, with a fixed environment. The test's driver reads the same table to
   lay out the card (the card zip's contents, launcher.conf, the game) and pairs
   each row with what it expects to find on the card afterwards.

   Adding a case is a row here and its expectation in the driver. */
#ifndef ARMV4T_CASES_H
#define ARMV4T_CASES_H

#include <signal.h>

#define CARD_DEVICE "/dev/mmcblk0"
#define CARD_MOUNT "/mnt/sd"
/* Where init keeps the launcher's own standard output and error (and so the
   menu's), in the case's directory. */
#define CASE_OUTPUT "stdout.txt"
/* The word on the kernel's command line that makes init run the power-cut case
   and then wait for the power to go, instead of running the others. */
#define POWER_CUT_BOOT "power-cut"
/* The word that makes init run the bench instead, for the number of rounds
   that the next word gives: the launchers in the card root's directories named
   BENCH_PREFIX and more, each beside the game BENCH_GAME, and the game and the
   menu alone, named BENCH_ALONE. Their times go into BENCH_TIMES on the card. */
#define BENCH_BOOT "bench"
#define BENCH_PREFIX "bench-"
#define BENCH_GAME "noop"
#define BENCH_ALONE "alone"
#define BENCH_TIMES "bench.txt"
/* Rounds run before the timed ones, so that every file is in the page cache. */
#define BENCH_WARM_UP 5

enum boot { BOOT_CASES, BOOT_POWER_CUT, BOOT_BENCH };
enum start_path { START_RELATIVE, START_FULL };

struct test_case {
    const char *directory; /* under the card's root */
    const char *settings;  /* the bytes of its launcher.conf */
    const char *game;      /* copied beside it from the games' directory; 0: none */
    const char *game_name; /* its name there; 0: its own */
    const char *launcher;  /* copied as launcher.gpe over the zip's; 0: the zip's own */
    const char *const *environment;
    enum start_path start; /* argv[0] and the path started: ./launcher.gpe or the full path */
    enum boot boot;
};

/* What the device menu hands the launcher. */
static const char *const menu_environment[] = {"HOME=/root", "PATH=/usr/bin:/bin",
                                               "LD_LIBRARY_PATH=/usr/gp2x/lib", 0};
/* What the device menu hands the launcher, and a word for the stand-in menu
   to wait for the game's leftover child. */
static const char *const awaiting_environment[] = {"HOME=/root", "PATH=/usr/bin:/bin",
                                                   "LD_LIBRARY_PATH=/usr/gp2x/lib",
                                                   "MENU_AWAITS_LEFTOVER=1", 0};
/* What no emulator hands a program: an entry without '=', and a name twice. */
static const char *const odd_environment[] = {"HOME=/root",
                                              "LD_LIBRARY_PATH=/usr/gp2x/lib",
                                              "NO_EQUALS_SIGN",
                                              "PATH=/usr/bin:/bin",
                                              "LD_LIBRARY_PATH=/opt/lib",
                                              "TERM=linux",
                                              0};

/* 83 bytes: with "/mnt/sd/path-99/" the program path is 99 bytes, the most that
   the launcher takes, and with "/mnt/sd/path-100/" one byte more. */
#define LONG_NAME                                                                                  \
    "reporter-whose-name-is-as-long-as-makes-its-path-on-the-card-ninety-nine-bytes-long"

static const struct test_case test_cases[] = {
    {"saver", "saver\n", "saver", 0, 0, menu_environment, START_RELATIVE, BOOT_CASES},
    {"bom-crlf", "\xEF\xBB\xBFsaver\r\n", "saver", 0, 0, menu_environment, START_FULL, BOOT_CASES},
    {"missing", "absent\n", 0, 0, 0, menu_environment, START_RELATIVE, BOOT_CASES},
    {"crasher", "crasher\n", "crasher", 0, 0, menu_environment, START_RELATIVE, BOOT_CASES},
    {"aborter", "aborter\n", "aborter", 0, 0, menu_environment, START_RELATIVE, BOOT_CASES},
    {"script", "script.sh\n", "script.sh", 0, 0, menu_environment, START_RELATIVE, BOOT_CASES},
    {"script-crlf", "script-crlf.sh\n", "script-crlf.sh", 0, 0, menu_environment, START_RELATIVE,
     BOOT_CASES},
    {"linked", "armel-linked\n", "armel-linked", 0, 0, menu_environment, START_RELATIVE,
     BOOT_CASES},
    {"static", "armel-static\n", "armel-static", 0, 0, menu_environment, START_RELATIVE,
     BOOT_CASES},
    {"path-99", LONG_NAME "\n", "reporter", LONG_NAME, 0, menu_environment, START_RELATIVE,
     BOOT_CASES},
    {"path-100", LONG_NAME "\n", "reporter", LONG_NAME, 0, menu_environment, START_RELATIVE,
     BOOT_CASES},
    {"empty-conf", "", 0, 0, 0, menu_environment, START_RELATIVE, BOOT_CASES},
    {"environment", "reporter\n", "reporter", 0, 0, menu_environment, START_FULL, BOOT_CASES},
    {"odd-environment", "reporter\n", "reporter", 0, 0, odd_environment, START_RELATIVE,
     BOOT_CASES},
    {"leaver", "leaver\n", "leaver", 0, 0, menu_environment, START_RELATIVE, BOOT_CASES},
    {"meter", "meter\n", "meter", 0, 0, menu_environment, START_RELATIVE, BOOT_CASES},
    /* What a game sends its group, or the launcher, must not end the launcher. */
    {"hangup-group", "hangup-group\n", "signaller", "hangup-group", 0, menu_environment,
     START_RELATIVE, BOOT_CASES},
    {"user-group", "user-group\n", "signaller", "user-group", 0, menu_environment, START_RELATIVE,
     BOOT_CASES},
    {"alarm-group", "alarm-group\n", "signaller", "alarm-group", 0, menu_environment,
     START_RELATIVE, BOOT_CASES},
    {"terminate-group", "terminate-group\n", "signaller", "terminate-group", 0, menu_environment,
     START_RELATIVE, BOOT_CASES},
    {"terminate-parent", "terminate-parent\n", "signaller", "terminate-parent", 0, menu_environment,
     START_RELATIVE, BOOT_CASES},
    {"real-time-group", "real-time-group\n", "signaller", "real-time-group", 0, menu_environment,
     START_RELATIVE, BOOT_CASES},
    {"real-time-32-parent", "real-time-32-parent\n", "signaller", "real-time-32-parent", 0,
     menu_environment, START_RELATIVE, BOOT_CASES},
    /* A child the game leaves behind that signals its group while the menu runs. */
    {"leftover", "leftover\n", "leftover", 0, 0, awaiting_environment, START_RELATIVE, BOOT_CASES},
    /* A supervisor's SIGTERM to the launcher, which the game is to end by. */
    {"terminate-outside", "awaiter\n", "awaiter", 0, 0, menu_environment, START_RELATIVE,
     BOOT_CASES},
    /* A wrapper named in launcher.conf that starts the launcher again. */
    {"rerun-exec", "rerun-exec\n", "rerunner", "rerun-exec", 0, menu_environment, START_RELATIVE,
     BOOT_CASES},
    {"rerun-fork", "rerun-fork\n", "rerunner", "rerun-fork", 0, menu_environment, START_RELATIVE,
     BOOT_CASES},
    /* The same through a copy of the launcher, a file of its own on FAT; and a
       launcher.conf that names such a copy. */
    {"rerun-copy", "rerun-copy\n", "rerunner", "rerun-copy", 0, menu_environment, START_RELATIVE,
     BOOT_CASES},
    {"copy-conf", "copy.gpe\n", "launcher-copy", "copy.gpe", 0, menu_environment, START_RELATIVE,
     BOOT_CASES},
    /* An illegal instruction of a program built for this processor. */
    {"illegal", "illegal\n", "illegal", 0, 0, menu_environment, START_RELATIVE, BOOT_CASES},
    /* A program of EABI whose code is ARMv4T: an old-ABI kernel finds no call
       in its first swi. */
    {"eabi-v4t", "eabi-v4t\n", "eabi-v4t", 0, 0, menu_environment, START_RELATIVE, BOOT_CASES},
    /* A name whose directory does not exist: no program log can be made. */
    {"no-log", "nodir/saver\n", 0, 0, 0, menu_environment, START_RELATIVE, BOOT_CASES},
    /* The launcher whose calls carry their number in r7 alone: an old-ABI
       kernel takes the swi's immediate of 0 as no call at all. */
    {"r7-only", "saver\n", "saver", 0, "launcher_r7_only", menu_environment, START_RELATIVE,
     BOOT_CASES},
    {"power-cut", "saver\n", "saver", 0, 0, menu_environment, START_RELATIVE, BOOT_POWER_CUT},
};
enum { TEST_CASES = sizeof test_cases / sizeof test_cases[0] };

/* The cases whose launcher init sends a signal, from outside the game's
   process group as a supervisor does, once the game has left "ready" in the
   case's directory. */
static const struct outside_signal {
    const char *directory;
    int signal;
} outside_signals[] = {{"terminate-outside", SIGTERM}};
enum { OUTSIDE_SIGNALS = sizeof outside_signals / sizeof outside_signals[0] };

#endif
