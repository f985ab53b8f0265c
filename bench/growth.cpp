// How the release build's own share grows with its work, each work side by
// side with the minimal C launcher's: the environment it is handed, the
// ancestors it walks, the size of the program's file, and a log already there
// that the start empties. Each row is one work, run in each round by the
// release build, by the minimal C launcher and by the program and the menu
// alone, whose round trip the two launchers' own shares are taken from. Every
// row takes its three turns in every round, all rows' turns in an order of the
// round's own, so that a slower stretch of the run falls on every row alike.
// Each row has a runner of its own, a process that runs its turns on the
// bench's word: for the ancestors' rows, at the end of a line of processes
// below init as long as the row asks. Prints a table: each row's own shares,
// the release build's against the minimal one's, how far each moved from the
// first row of its group, and whether the release build's is constant or
// grows, and by how much.
//
//   growth ROUNDS RUN_DIR NOOP MENU RELEASE MINIMAL
//
// NOOP does nothing and is small enough to stand as the 1 kB program, padded
// with zero bytes; so is it padded to the other sizes. The menu does nothing
// either. Exits 2 where a round trip did not reach the menu.
#include "block_ratios.h"
#include "rounds.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr size_t KB = 1024, MB = 1024 * KB;
// Rounds of a block, within which each ratio to the minimal C launcher is
// taken.
constexpr size_t BLOCK_ROUNDS = 100;
// The least that the run tells apart, as a part of the own share, however
// close the rows of the same work come: in runs of 1000 rounds on a shared
// machine they came up to 2.5 % apart.
constexpr double LEAST_RESOLVED = 0.05;
constexpr int WARM_UP = 5;

// What the launcher meets in one row. The ancestors are the launcher's, init
// included; 0 leaves them as its runner's, below the bench. A group's rows
// grow by a unit, where it has one: an entry, an ancestor, a MB. The first
// row of three groups is the same work, the usual one: how far apart their
// own shares come is the run's own resolution.
struct Work {
    std::string group, label;
    size_t entries = 10;
    int ancestors = 0;
    size_t program_bytes = KB;
    size_t log_bytes = 0;
    const char *unit = nullptr;
    bool usual = false;
};

enum Contender { RELEASE, MINIMAL, ALONE, CONTENDERS };
const char *const contender_names[] = {"launcher, release", "minimal C launcher",
                                       "program and menu alone"};

// The bench's ends of the pipes to a row's runner: the word of a contender
// goes one way, its round trip the other.
struct Runner {
    int words = -1, times = -1;
};

struct Row {
    Work work;
    std::string dir;
    std::vector<std::string> entries;
    std::vector<char *> environment;
    Runner runner;
    int ancestors = 0; // as counted where the launcher starts
    std::vector<double> round_trips_ms[CONTENDERS];
};

struct Paths {
    std::string noop, menu, release, minimal;
};

// The environment of `count` entries, as a device menu hands it: a library
// path of its own among them, which the launchers set anew.
std::vector<std::string> environment_of(size_t count)
{
    std::vector<std::string> entries = {"LD_LIBRARY_PATH=/usr/gp2x/lib"};
    for (size_t i = 1; i < count; ++i)
        entries.push_back("BENCH_ENTRY_" + std::to_string(i) + "=a value of some twenty bytes");
    return entries;
}

// The do-nothing program padded with zero bytes to `bytes`.
void write_program(const std::string &path, const std::string &noop, size_t bytes)
{
    std::ifstream in(noop, std::ios::binary);
    std::string program((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (program.size() > bytes) {
        std::fprintf(stderr, "%s is %zu bytes, more than %zu\n", noop.c_str(), program.size(),
                     bytes);
        std::exit(2);
    }
    program.resize(bytes, '\0');
    std::ofstream(path, std::ios::binary) << program;
    fs::permissions(path, fs::perms::owner_all);
    if (fs::file_size(path) != bytes) {
        std::fprintf(stderr, "could not write %zu bytes to %s\n", bytes, path.c_str());
        std::exit(2);
    }
}

// The log as the row has it before the run: empty, or of its size in blocks
// that the file system has allocated, out of the page cache, as a log an
// earlier run left is once it has been written back.
void prepare_log(const Row &row)
{
    int log = open((row.dir + "/program_launcher.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (log < 0 ||
        (row.work.log_bytes > 0 && posix_fallocate(log, 0, off_t(row.work.log_bytes)) != 0)) {
        std::fprintf(stderr, "could not make the log of %s\n", row.work.label.c_str());
        std::exit(2);
    }
    close(log);
}

// One round trip of a contender of the row, from the row's directory.
double run_contender(const Row &row, Contender contender, const Paths &paths)
{
    char *const *environment = row.environment.data();
    if (contender != ALONE)
        prepare_log(row);
    double start = now_ms();
    int status;
    if (contender == ALONE) {
        status = run_in(row.dir + "/program", row.dir, environment);
        if (ended_well(status))
            status = run_in(paths.menu, fs::path(paths.menu).parent_path(), environment);
    } else {
        status = run_in(contender == RELEASE ? paths.release : paths.minimal, row.dir, environment);
    }
    double took = now_ms() - start;
    if (!ended_well(status)) {
        std::fprintf(stderr, "%s did not reach the menu in %s (status %d)\n",
                     contender_names[contender], row.work.label.c_str(), status);
        std::exit(2);
    }
    return took;
}

// The ancestors of process `pid`, init included, by their stat files.
int ancestors_of(pid_t pid)
{
    int count = 0;
    for (;;) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        std::getline(stat, line);
        size_t end = line.rfind(')');
        if (end == std::string::npos)
            return count;
        char state = 0;
        long parent = 0;
        if (std::sscanf(line.c_str() + end + 1, " %c %ld", &state, &parent) != 2 || parent <= 0)
            return count;
        ++count;
        pid = pid_t(parent);
    }
}

// The runner's side: each word names a contender of the row; the answer is its
// round trip. Ends when the bench closes its end.
[[noreturn]] void serve(const Row &row, int words, int times, const Paths &paths)
{
    int ancestors = ancestors_of(getpid()) + 1;
    if (write(times, &ancestors, sizeof ancestors) != sizeof ancestors)
        _exit(1);
    int contender;
    while (read(words, &contender, sizeof contender) == sizeof contender) {
        double took = run_contender(row, Contender(contender), paths);
        if (write(times, &took, sizeof took) != sizeof took)
            _exit(1);
    }
    _exit(0);
}

const char serve_word[] = "--serve";

// Starts the row's runner: a process left to init by its parent's end, then a
// chain below it, each waiting for the next, as deep as makes the row's
// ancestors. The last one runs this program anew to serve: a process made by
// fork from a long line of them carries the line with it, and every fork it
// made would take longer. Where a process above the bench takes in orphans in
// init's place, there are more ancestors: the count is the runner's own, and
// the row says it.
void start_runner(Row &row, const std::vector<Row> &rows, const Paths &paths)
{
    int words[2], times[2];
    if (pipe(words) != 0 || pipe(times) != 0) {
        std::perror("pipe");
        std::exit(2);
    }
    const bool own_line = row.work.ancestors > 0;
    pid_t parent = fork();
    if (parent == 0) {
        pid_t left_by = getpid();
        if (own_line && fork() != 0)
            _exit(0);
        // The others' ends, so that each runner sees its own bench's end.
        for (const Row &other : rows)
            if (other.runner.words >= 0) {
                close(other.runner.words);
                close(other.runner.times);
            }
        close(words[1]);
        close(times[0]);
        // Init takes it in once its parent has ended.
        while (own_line && getppid() == left_by)
            usleep(100);
        // Below the orphan, init and itself are two ancestors already.
        for (int link = 2; link < row.work.ancestors; ++link) {
            pid_t next = fork();
            if (next != 0) {
                int status;
                waitpid(next, &status, 0);
                _exit(0);
            }
        }
        std::vector<std::string> words_of = {serve_word,
                                             std::to_string(words[0]),
                                             std::to_string(times[1]),
                                             row.dir,
                                             paths.menu,
                                             paths.release,
                                             paths.minimal,
                                             std::to_string(row.work.entries),
                                             std::to_string(row.work.log_bytes)};
        std::vector<char *> arguments = {const_cast<char *>("/proc/self/exe")};
        for (std::string &word : words_of)
            arguments.push_back(word.data());
        arguments.push_back(nullptr);
        execv(arguments[0], arguments.data());
        _exit(127);
    }
    if (own_line)
        waitpid(parent, nullptr, 0);
    close(words[0]);
    close(times[1]);
    row.runner = {words[1], times[0]};
    if (read(row.runner.times, &row.ancestors, sizeof row.ancestors) != sizeof row.ancestors) {
        std::fprintf(stderr, "no runner for %s\n", row.work.label.c_str());
        std::exit(2);
    }
    if (row.ancestors < row.work.ancestors) {
        std::fprintf(stderr, "the launcher would have %d ancestors in a row of %d\n", row.ancestors,
                     row.work.ancestors);
        std::exit(2);
    }
}

double run_turn(const Row &row, Contender contender)
{
    int word = contender;
    double took = 0;
    if (write(row.runner.words, &word, sizeof word) != sizeof word ||
        read(row.runner.times, &took, sizeof took) != sizeof took) {
        std::fprintf(stderr, "the runner of %s is gone\n", row.work.label.c_str());
        std::exit(2);
    }
    return took;
}

std::vector<Work> works(size_t launcher_bytes)
{
    std::vector<Work> all;
    for (size_t entries : {10, 63, 64, 500, 1023}) {
        Work work{"environment", std::to_string(entries) + " entries"};
        work.entries = entries;
        work.unit = "entry";
        work.usual = entries == 10;
        all.push_back(work);
    }
    for (int ancestors : {2, 8, 32, 64}) {
        Work work{"ancestors", ""};
        work.ancestors = ancestors;
        work.unit = "ancestor";
        all.push_back(work);
    }
    for (size_t bytes : {KB, MB, 10 * MB, 100 * MB}) {
        Work work{"program", bytes < MB ? std::to_string(bytes / KB) + " kB"
                                        : std::to_string(bytes / MB) + " MB"};
        work.program_bytes = bytes;
        work.usual = bytes == KB;
        all.push_back(work);
    }
    Work same{"program", std::to_string(launcher_bytes) + " bytes, the launcher's size"};
    same.program_bytes = launcher_bytes;
    all.push_back(same);
    Work empty_log{"log", "empty"};
    empty_log.usual = true;
    all.push_back(empty_log);
    Work big_log{"log", "100 MB"};
    big_log.log_bytes = 100 * MB;
    big_log.unit = "MB";
    all.push_back(big_log);
    return all;
}

Row make_row(const Work &work, const std::string &dir, const Paths &paths)
{
    Row row;
    row.work = work;
    row.dir = dir;
    make_run_dir(dir, "program");
    write_program(dir + "/program", paths.noop, work.program_bytes);
    row.entries = environment_of(work.entries);
    return row;
}

// The environment's table, into the row's own entries, where they stay.
void point_environment(Row &row)
{
    for (std::string &entry : row.entries)
        row.environment.push_back(entry.data());
    row.environment.push_back(nullptr);
}

// The runner's own main: the row as the bench made it, then its service.
[[noreturn]] void run_as_runner(char **argv)
{
    Row row;
    row.dir = argv[4];
    const Paths paths{"", argv[5], argv[6], argv[7]};
    row.work.entries = std::stoul(argv[8]);
    row.work.log_bytes = std::stoul(argv[9]);
    row.entries = environment_of(row.work.entries);
    point_environment(row);
    serve(row, std::atoi(argv[2]), std::atoi(argv[3]), paths);
}

double own_share(const Row &row, Contender contender)
{
    return median(row.round_trips_ms[contender]) - median(row.round_trips_ms[ALONE]);
}

// How much of the row's unit it has: entries, ancestors, the log's MB.
double amount_of(const Row &row)
{
    if (row.work.ancestors > 0)
        return row.ancestors;
    if (row.work.log_bytes > 0 || row.work.group == "log")
        return double(row.work.log_bytes) / MB;
    return double(row.work.entries);
}

// How far apart the release build's own shares of the usual work come.
double resolution_of(const std::vector<Row> &rows)
{
    std::vector<double> usual;
    for (const Row &row : rows)
        if (row.work.usual)
            usual.push_back(own_share(row, RELEASE));
    auto [least, most] = std::minmax_element(usual.begin(), usual.end());
    return std::max(*most - *least, LEAST_RESOLVED * median(usual));
}

// Constant where it moved no more than the run resolves; else how far, and
// how far for each unit more than the first row has.
std::string verdict(const Row &row, const Row &first, double resolution)
{
    double now = own_share(row, RELEASE), then = own_share(first, RELEASE);
    if (std::abs(now - then) <= resolution)
        return "constant";
    char text[96];
    int length =
        std::snprintf(text, sizeof text, "%s by %.0f µs, %.0f %%", now > then ? "grows" : "falls",
                      std::abs(now - then) * 1e3, std::abs(now - then) / then * 100);
    double more = amount_of(row) - amount_of(first);
    if (row.work.unit != nullptr && more > 0)
        std::snprintf(text + length, sizeof text - size_t(length), "; %.2f µs an %s",
                      std::abs(now - then) * 1e3 / more, row.work.unit);
    return text;
}

std::string label_of(const Row &row)
{
    return row.work.group + ": " +
           (row.work.ancestors > 0 ? std::to_string(row.ancestors) + " ancestors" : row.work.label);
}

void print_table(const std::vector<Row> &rows, size_t block, double resolution)
{
    std::printf("| work | release own share ms | minimal's own share ms | release vs minimal's "
                "| release moved ms | minimal's moved ms | release's own share |\n");
    std::printf("| --- | ---: | ---: | ---: | ---: | ---: | --- |\n");
    const Row *first = nullptr;
    for (const Row &row : rows) {
        if (first == nullptr || first->work.group != row.work.group)
            first = &row;
        double release = own_share(row, RELEASE), minimal = own_share(row, MINIMAL);
        Ratios ratios = block_ratios(row.round_trips_ms[RELEASE], row.round_trips_ms[MINIMAL],
                                     row.round_trips_ms[ALONE], block);
        std::printf("| %s | %.3f | %.3f | %.2f | %+.3f | %+.3f | %s |\n", label_of(row).c_str(),
                    release, minimal, ratios.own_share, release - own_share(*first, RELEASE),
                    minimal - own_share(*first, MINIMAL), verdict(row, *first, resolution).c_str());
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 10 && std::string(argv[1]) == serve_word)
        run_as_runner(argv);
    if (argc != 7) {
        std::fprintf(stderr, "usage: growth ROUNDS RUN_DIR NOOP MENU RELEASE MINIMAL\n");
        return 2;
    }
    const int rounds = std::atoi(argv[1]);
    const std::string dir = argv[2];
    const Paths paths{argv[3], argv[4], argv[5], argv[6]};
    fs::remove_all(dir);
    std::vector<Row> rows;
    for (const Work &work : works(fs::file_size(paths.release)))
        rows.push_back(make_row(work, dir + "/" + std::to_string(rows.size()), paths));
    for (Row &row : rows)
        point_environment(row);
    for (Row &row : rows)
        start_runner(row, rows, paths);

    struct Turn {
        Row *row;
        Contender contender;
    };
    std::vector<Turn> turns;
    for (Row &row : rows)
        for (int contender = 0; contender < CONTENDERS; ++contender)
            turns.push_back({&row, Contender(contender)});
    std::mt19937 order(20261218);
    for (int round = 0; round < WARM_UP + rounds; ++round) {
        std::shuffle(turns.begin(), turns.end(), order);
        for (Turn &turn : turns) {
            double took = run_turn(*turn.row, turn.contender);
            if (round >= WARM_UP)
                turn.row->round_trips_ms[turn.contender].push_back(took);
        }
    }
    for (Row &row : rows) {
        close(row.runner.words);
        close(row.runner.times);
    }
    while (wait(nullptr) > 0) {
    }

    const size_t block = std::min<size_t>(BLOCK_ROUNDS, size_t(rounds));
    const double resolution = resolution_of(rows);
    std::printf("%d rounds, every row's three contenders in each (after %d to warm up), in blocks "
                "of %zu; medians, and the release build's own share against the minimal C "
                "launcher's as the median of the blocks' ratios. The launchers have %d ancestors "
                "but in the ancestors' rows. The usual work's three rows came "
                "%.0f µs apart: a row is constant within that of its group's first\n\n",
                rounds, WARM_UP, block, rows.front().ancestors, resolution * 1e3);
    print_table(rows, block, resolution);
    return 0;
}
