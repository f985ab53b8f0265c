/* The emulated handheld's init: mounts the card as the device does, runs each
   case of the table from its directory on the card as the device menu starts
   the launcher, then unmounts the card and restarts, which ends the emulator.
   Started with POWER_CUT_BOOT, it runs the power-cut case with the console as
   the launcher's output and then only waits: the test cuts the power at the
   menu's marker. */
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "../cases.h"
#include "bench.h"
#include "calls.h"

enum {
    CARD_POLL_MS = 20,
    CARD_WAIT_MS = 10000,
    CASE_POLL_MS = 10,
    /* A case takes well under a second; one that keeps the menu from starting
       is stopped here instead of holding up the boot. */
    CASE_LIMIT_MS = 10000,
    CONSOLE = STDOUT_FILENO
};

static const char launcher_file[] = "launcher.gpe";

static void say(const char *line)
{
    put(CONSOLE, line);
}

/* The device's kernels (Linux 2.4 and 2.6) map a program's file a page at a
   time, as the program touches its pages. Linux 3.15 and later also map the
   pages around each one that faults, up to 64 kB of those in the page cache,
   and so every page of a small file such as the launcher's: with that turned
   off, the memory meter counts the launcher's pages as the device does. */
static void map_as_the_device_does(void)
{
    static const char one_page[] = "4096\n";
    if (mount("debugfs", "/debug", "debugfs", 0, 0) != 0) {
        say("init: could not mount debugfs\n");
        return;
    }
    int knob = open("/debug/fault_around_bytes", O_WRONLY);
    if (knob < 0) {
        say("init: could not turn fault-around off\n");
        return;
    }
    if (write(knob, one_page, sizeof one_page - 1) != (ssize_t)(sizeof one_page - 1))
        say("init: could not turn fault-around off\n");
    close(knob);
}

/* The system's early mounts: /proc for the memory meter, /dev for the card. */
static void mount_system(void)
{
    if (mount("proc", "/proc", "proc", 0, 0) != 0)
        say("init: could not mount /proc\n");
    if (mount("dev", "/dev", "devtmpfs", 0, 0) != 0)
        say("init: could not mount /dev\n");
    map_as_the_device_does();
}

/* The card's device appears once its controller has probed the card, shortly
   after init has started. */
static int wait_for_card(void)
{
    struct stat device;
    for (int waited = 0; waited < CARD_WAIT_MS; waited += CARD_POLL_MS) {
        if (stat(CARD_DEVICE, &device) == 0 && S_ISBLK(device.st_mode))
            return 0;
        sleep_ms(CARD_POLL_MS);
    }
    return -1;
}

static int mount_card(void)
{
    if (wait_for_card() != 0) {
        say("init: no " CARD_DEVICE "\n");
        return -1;
    }
    if (mount(CARD_DEVICE, CARD_MOUNT, "vfat", 0, 0) != 0) {
        say("init: could not mount the card\n");
        return -1;
    }
    return 0;
}

/* The child's side: the launcher from the case's directory, its output on `out`. */
static void start_launcher(const struct test_case *c, int out)
{
    char path[256];
    if (c->start == START_FULL)
        (void)snprintf(path, sizeof path, "%s/%s/%s", CARD_MOUNT, c->directory, launcher_file);
    else
        (void)snprintf(path, sizeof path, "./%s", launcher_file);
    if (out != CONSOLE) {
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
        close(out);
    }
    /* A group of its own, so that what a game sends its group stays with the
       case. */
    setpgid(0, 0);
    char *arguments[] = {path, 0};
    execve(path, arguments, (char *const *)c->environment);
    put(STDOUT_FILENO, "init: could not start the launcher\n");
    _exit(127);
}

/* The signal that init sends the launcher of the case `c`, or 0. */
static int outside_signal_of(const struct test_case *c)
{
    for (int i = 0; i < OUTSIDE_SIGNALS; ++i)
        if (strncmp(outside_signals[i].directory, c->directory,
                    strlen(outside_signals[i].directory) + 1) == 0)
            return outside_signals[i].signal;
    return 0;
}

/* Sends the launcher `signal` once the game has left "ready" in the case's
   directory: init stands outside the game's process group, as a supervisor. */
static void signal_when_ready(pid_t launcher, int signal)
{
    struct stat ready;
    for (int waited = 0; waited < CASE_LIMIT_MS; waited += CASE_POLL_MS) {
        if (stat("ready", &ready) == 0) {
            kill(launcher, signal);
            return;
        }
        sleep_ms(CASE_POLL_MS);
    }
}

/* Waits for the launcher (and so the menu that replaces it), reaping whatever
   else ends meanwhile, as init must: a game's child left behind is init's now. */
static int wait_for_launcher(pid_t launcher, int *status)
{
    for (int waited = 0; waited < CASE_LIMIT_MS; waited += CASE_POLL_MS) {
        pid_t ended;
        while ((ended = waitpid(-1, status, WNOHANG)) > 0)
            if (ended == launcher)
                return 0;
        sleep_ms(CASE_POLL_MS);
    }
    kill(launcher, SIGKILL);
    return -1;
}

static void write_ending(int out, int ended, int status)
{
    char line[128];
    if (ended != 0)
        (void)snprintf(line, sizeof line, "init: the launcher did not end within %d ms\n",
                       CASE_LIMIT_MS);
    else if (WIFSIGNALED(status))
        (void)snprintf(line, sizeof line, "init: the launcher ended by signal %d\n",
                       WTERMSIG(status));
    else
        (void)snprintf(line, sizeof line, "init: the launcher ended with exit status %d\n",
                       WEXITSTATUS(status));
    put(out, line);
}

/* Runs one case; its output goes to the console or to CASE_OUTPUT beside it. */
static void run_case(const struct test_case *c, int to_console)
{
    char directory[256];
    (void)snprintf(directory, sizeof directory, "%s/%s", CARD_MOUNT, c->directory);
    char line[300];
    if (chdir(directory) != 0) {
        (void)snprintf(line, sizeof line, "init: no directory %s\n", directory);
        say(line);
        return;
    }
    int out = to_console ? CONSOLE : open(CASE_OUTPUT, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0) {
        (void)snprintf(line, sizeof line, "init: could not make %s in %s\n", CASE_OUTPUT,
                       directory);
        say(line);
        return;
    }
    pid_t launcher = fork();
    if (launcher == 0)
        start_launcher(c, out);
    int outside = outside_signal_of(c);
    if (launcher > 0 && outside != 0)
        signal_when_ready(launcher, outside);
    int status = 0;
    int ended = launcher > 0 ? wait_for_launcher(launcher, &status) : -1;
    write_ending(out, ended, status);
    if (out != CONSOLE)
        close(out);
    (void)snprintf(line, sizeof line, "init: ran %s\n", c->directory);
    say(line);
    (void)chdir("/");
}

/* Ends whatever the cases left running, so that nothing holds the card. */
static void end_leftovers(void)
{
    int status;
    kill(-1, SIGKILL);
    while (waitpid(-1, &status, 0) > 0) {
    }
}

static void finish(void)
{
    end_leftovers();
    if (umount(CARD_MOUNT) == 0)
        say("init: the card is unmounted\n");
    else
        say("init: could not unmount the card\n");
    restart();
}

int main(int argc, char **argv)
{
    enum boot boot = argc > 1 && strncmp(argv[1], POWER_CUT_BOOT, sizeof POWER_CUT_BOOT) == 0
                         ? BOOT_POWER_CUT
                         : BOOT_CASES;
    if (argc > 1 && strncmp(argv[1], BENCH_BOOT, sizeof BENCH_BOOT) == 0)
        boot = BOOT_BENCH;
    mount_system();
    int mounted = mount_card() == 0;
    if (mounted && boot == BOOT_BENCH)
        run_bench(argc > 2 ? argv[2] : 0);
    else if (mounted)
        for (int i = 0; i < TEST_CASES; ++i)
            if (test_cases[i].boot == boot)
                run_case(&test_cases[i], boot == BOOT_POWER_CUT);
    if (boot == BOOT_POWER_CUT) {
        say("init: waiting for the power to go\n");
        for (;;)
            sleep_ms(1000);
    }
    finish();
    return 0;
}
