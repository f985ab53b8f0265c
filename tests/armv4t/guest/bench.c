/* The bench boot: every directory of the card's root whose name starts with
   BENCH_PREFIX holds a launcher, launcher.gpe, beside the game BENCH_GAME. In
   each round each of them is started once from its directory, as init starts
   a case, in an order of the round's own, and so are the game and the menu
   alone, one after the other. Each is timed by the guest's own clock from its
   start to the end of the menu it becomes. The times go into BENCH_TIMES on the
   card, a line for each: its name (the directory's, less the prefix, or
   BENCH_ALONE), then its round trips in nanoseconds, round by round; the
   test's driver works out the figures. */
#include "bench.h"

#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include "../cases.h"
#include "calls.h"

enum {
    MOST_ROUNDS = 4000,
    MOST_CONTENDERS = 16,
    NAME_SIZE = 64,
    NS_PER_SECOND = 1000000000,
    TIME_SIZE = 12 /* a blank and the ten digits of a 32-bit number */
};

static const char menu_path[] = BENCH_MENU_DIR "/gp2xmenu";

/* A launcher's directory and name, or, without a directory, the game and the
   menu alone, run from the first launcher's. */
struct contender {
    char directory[NAME_SIZE];
    const char *label;
    int slot; /* its line among the times */
};

static unsigned round_trips[MOST_CONTENDERS][MOST_ROUNDS];

/* ARMv4T has no divide instruction: the count is read digit by digit. */
static int read_rounds(const char *text)
{
    int rounds = 0;
    for (; text != 0 && *text >= '0' && *text <= '9' && rounds <= MOST_ROUNDS; ++text)
        rounds = rounds * 10 + (*text - '0');
    return rounds <= MOST_ROUNDS ? rounds : MOST_ROUNDS;
}

static unsigned long long now_ns(void)
{
    struct timespec now = {0, 0};
    (void)clock_gettime(CLOCK_MONOTONIC, &now);
    return (unsigned long long)now.tv_sec * NS_PER_SECOND + (unsigned long long)now.tv_nsec;
}

/* The order's numbers, from a fixed seed, so that one boot is like the next. */
static unsigned next_random(unsigned *state)
{
    unsigned x = *state;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return *state = x;
}

/* Each place is drawn below its index by a multiplication, without a division. */
static void shuffle(struct contender **order, int count, unsigned *state)
{
    for (int i = count - 1; i > 0; --i) {
        int j = (int)(((unsigned long long)next_random(state) * (unsigned)(i + 1)) >> 32);
        struct contender *kept = order[i];
        order[i] = order[j];
        order[j] = kept;
    }
}

/* Starts `path` in a process group of its own, as init starts a case, and
   waits for its end; gives its status, or -1. */
static int run_to_end(const char *path)
{
    char *arguments[] = {(char *)path, 0};
    pid_t child = vfork();
    if (child == 0) {
        setpgid(0, 0);
        execve(path, arguments, (char *const *)menu_environment);
        _exit(127);
    }
    int status = -1;
    if (child < 0 || waitpid(child, &status, 0) != child)
        return -1;
    return status;
}

/* One round trip of a contender from its directory (or the first one's), in
   nanoseconds; -1 when it did not end well. */
static long long round_trip(const struct contender *c, const struct contender *first)
{
    char directory[NAME_SIZE + sizeof CARD_MOUNT];
    (void)snprintf(directory, sizeof directory, "%s/%s", CARD_MOUNT,
                   c->directory[0] ? c->directory : first->directory);
    if (chdir(directory) != 0)
        return -1;
    unsigned long long start = now_ns();
    int status;
    if (c->directory[0]) {
        status = run_to_end("./launcher.gpe");
    } else {
        status = run_to_end("./" BENCH_GAME);
        if (status == 0)
            status = run_to_end(menu_path);
    }
    unsigned long long took = now_ns() - start;
    (void)chdir("/");
    return status == 0 ? (long long)took : -1;
}

/* The launchers' directories on the card, then the game and the menu alone. */
static int gather(struct contender *contenders)
{
    static char entries[4096];
    int count = 0;
    int root = open(CARD_MOUNT, O_RDONLY);
    int got;
    while (root >= 0 && (got = getdents(root, (struct linux_dirent *)entries, sizeof entries)) > 0)
        for (int at = 0; at < got;) {
            struct linux_dirent *entry = (struct linux_dirent *)(entries + at);
            const char *name = entry->d_name;
            if (strncmp(name, BENCH_PREFIX, sizeof BENCH_PREFIX - 1) == 0 &&
                strlen(name) < NAME_SIZE && count < MOST_CONTENDERS - 1) {
                memcpy(contenders[count].directory, name, strlen(name) + 1);
                contenders[count].label = contenders[count].directory + sizeof BENCH_PREFIX - 1;
                contenders[count].slot = count;
                ++count;
            }
            at += entry->d_reclen;
        }
    if (root >= 0)
        close(root);
    if (count > 0) {
        contenders[count].directory[0] = '\0';
        contenders[count].label = BENCH_ALONE;
        contenders[count].slot = count;
        ++count;
    }
    return count;
}

static void write_times(const struct contender *contenders, int count, int rounds)
{
    int out = open(CARD_MOUNT "/" BENCH_TIMES, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0) {
        put(STDOUT_FILENO, "bench: could not make " BENCH_TIMES "\n");
        return;
    }
    for (int k = 0; k < count; ++k) {
        put(out, contenders[k].label);
        char time[TIME_SIZE];
        for (int round = 0; round < rounds; ++round) {
            (void)snprintf(time, sizeof time, " %u", round_trips[k][round]);
            put(out, time);
        }
        put(out, "\n");
    }
    close(out);
}

void run_bench(const char *rounds_text)
{
    static struct contender contenders[MOST_CONTENDERS];
    struct contender *order[MOST_CONTENDERS];
    int count = gather(contenders);
    int rounds = read_rounds(rounds_text);
    unsigned state = 20261218;
    for (int i = 0; i < count; ++i)
        order[i] = &contenders[i];
    for (int round = -BENCH_WARM_UP; round < rounds; ++round) {
        shuffle(order, count, &state);
        for (int i = 0; i < count; ++i) {
            long long took = round_trip(order[i], &contenders[0]);
            if (took < 0) {
                put(STDOUT_FILENO, "bench: no menu at the end of a round trip of ");
                put(STDOUT_FILENO, order[i]->label);
                put(STDOUT_FILENO, "\n");
                return;
            }
            if (round >= 0)
                round_trips[order[i]->slot][round] =
                    took > 0xffffffffLL ? 0xffffffffu : (unsigned)took;
        }
    }
    write_times(contenders, count, rounds);
    put(STDOUT_FILENO, "bench: done\n");
}
