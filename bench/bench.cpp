// Measures, side by side and alternated, the round trip of each launcher (its
// start, the program's start and end, the menu's start and end) and the memory
// each holds while it waits beside the program; prints medians, ratios and the
// budgets, and ends with a line saying whether all were met (exit status 0) or
// how many were missed (exit status 1).
//
//   bench RUNS RUN_DIR NOOP MEMORY_PROBE MENU STARTER LABEL=LAUNCHER...
//
// The first launcher is the release build, the second the minimal C launcher,
// the last the shell script; any between them (an earlier build, say) are
// measured and shown beside them. A last row runs the program and the menu
// alone, one after the other: the part of every round trip that no launcher
// can save.
//
// The rounds are taken in blocks of BLOCK_ROUNDS. Each launcher's ratios to
// the minimal C launcher are worked out within each block, from the medians of
// its rounds, and the median of those ratios is the figure shown and judged:
// a stretch of the run in which the machine was busier moves both launchers of
// its block alike, and then its ratio stands as one of many.
//
// Two more rows measure what the release build's look for itself among its
// ancestors costs where an ancestor is of its own size: each runs the release
// build under an outer launcher, through STARTER. In one, the outer launcher is
// the release build with its last byte changed, so that the walk compares all
// but one of its bytes; in the other, the release build with one byte more,
// whose size alone tells it apart. The difference of the two is the comparison.

#include "block_ratios.h"
#include "rounds.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Rounds of a block, within which each ratio to the minimal C launcher is
// taken.
constexpr size_t BLOCK_ROUNDS = 300;
// Rounds of the nested rows, at most.
constexpr int NESTED_ROUNDS = 1001;

struct Variant {
    std::string label, path;
    bool alone = false; // the program and the menu, without a launcher
    std::vector<double> round_trips_ms;
    std::vector<long> pss_kb, anonymous_kb;
    std::string dir; // where it runs, when not in the shared run directory
};

// One round trip: a launcher to its end (which is the end of the menu it has
// become), or the program and then the menu alone.
double run_once(const Variant &variant, std::string dir)
{
    if (!variant.dir.empty())
        dir = variant.dir;
    double start = now_ms();
    int status = variant.alone ? run_in(dir + "/program", dir) : run_in(variant.path, dir);
    if (variant.alone && status == 0)
        status = run_in(variant.path, fs::path(variant.path).parent_path());
    double took = now_ms() - start;
    if (!ended_well(status)) {
        std::fprintf(stderr, "%s did not reach the menu (status %d)\n", variant.label.c_str(),
                     status);
        std::exit(2);
    }
    return took;
}

Ratios block_ratios(const Variant &v, const Variant &minimal, const Variant &alone, size_t block)
{
    return ::block_ratios(v.round_trips_ms, minimal.round_trips_ms, alone.round_trips_ms, block);
}

// The release build as an outer launcher in `dir`, whose program starts the
// release build itself in `dir`/inner: its last byte changed, or one byte more.
Variant nested(const std::string &label, const std::string &dir, const std::string &release,
               const std::string &noop, const std::string &starter, bool change_last_byte)
{
    make_run_dir(dir, "starter");
    make_run_dir(dir + "/inner", "program");
    fs::copy_file(starter, dir + "/starter", fs::copy_options::overwrite_existing);
    fs::copy_file(release, dir + "/inner/launcher", fs::copy_options::overwrite_existing);
    install_program(dir + "/inner", noop);
    std::ifstream in(release, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (change_last_byte)
        bytes.back() = static_cast<char>(bytes.back() ^ 1);
    else
        bytes.push_back('\0');
    std::string outer = dir + "/outer";
    std::ofstream(outer, std::ios::binary) << bytes;
    fs::permissions(outer, fs::perms::owner_all);
    Variant variant{label, outer, false, {}, {}, {}, dir};
    return variant;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 10) {
        std::fprintf(stderr, "usage: bench RUNS RUN_DIR NOOP MEMORY_PROBE MENU STARTER "
                             "LABEL=LAUNCHER x3 or more\n");
        return 2;
    }
    const int runs = std::atoi(argv[1]), warm_up = 5, memory_runs = 21;
    const size_t block = std::min<size_t>(BLOCK_ROUNDS, size_t(runs));
    const std::string dir = argv[2], noop = argv[3], starter = argv[6];
    std::vector<Variant> variants;
    for (int i = 7; i < argc; ++i) {
        std::string given = argv[i];
        size_t equals = given.find('=');
        variants.push_back({given.substr(0, equals), given.substr(equals + 1), false, {}, {}, {}});
    }
    Variant alone{"program and menu alone", argv[5], true, {}, {}, {}};

    fs::remove_all(dir);
    make_run_dir(dir, "program");
    const std::string &release_path = variants[0].path;
    Variant same_size = nested("under a launcher of its size, all but its last byte its own",
                               dir + "/same-size", release_path, noop, starter, true);
    Variant longer = nested("under a launcher one byte longer", dir + "/longer", release_path, noop,
                            starter, false);

    install_program(dir, noop);
    std::vector<Variant *> timed;
    for (Variant &variant : variants)
        timed.push_back(&variant);
    timed.push_back(&alone);
    // The nested rows run two launchers each, and in the same rounds as the
    // others they burdened the release build more than the minimal one: they
    // have rounds of their own, after the others.
    std::vector<Variant *> nested_rows = {&same_size, &longer};
    // Each round in an order of its own: in a fixed turn, each variant would
    // always follow the same one, and what that one leaves behind (a sync, the
    // page cache, the scheduler) would favour or burden it run after run. The
    // seed is fixed, so that one run is like the next.
    std::mt19937 order(20261218);
    auto run_rounds = [&](std::vector<Variant *> &rows, int count) {
        for (int round = 0; round < warm_up + count; ++round) {
            std::shuffle(rows.begin(), rows.end(), order);
            for (Variant *variant : rows) {
                double took = run_once(*variant, dir);
                if (round >= warm_up)
                    variant->round_trips_ms.push_back(took);
            }
        }
    };
    run_rounds(timed, runs);
    run_rounds(nested_rows, std::min(runs, NESTED_ROUNDS));

    install_program(dir, argv[4]);
    for (int round = 0; round < memory_runs; ++round)
        for (size_t k = 0; k < variants.size(); ++k) {
            Variant &variant = variants[(round + k) % variants.size()];
            std::string out = dir + "/memory.txt";
            fs::remove(out);
            setenv("BENCH_MEMORY_OUT", out.c_str(), 1);
            run_once(variant, dir);
            long pss = -1, anonymous = -1;
            std::ifstream(out) >> pss >> anonymous;
            variant.pss_kb.push_back(pss);
            variant.anonymous_kb.push_back(anonymous);
        }

    const Variant &release = variants[0], &minimal = variants[1], &script = variants.back();
    std::printf("%d alternated runs each (after %d to warm up), in blocks of %zu, %d for memory; "
                "medians, and ratios to the minimal C launcher as medians of the blocks' "
                "ratios\n\n",
                runs, warm_up, block, memory_runs);
    // The program's and the menu's own runs are in every round trip; what is left
    // is each launcher's own share.
    const double alone_ms = median(alone.round_trips_ms);
    auto own_share = [alone_ms](const Variant &v) { return median(v.round_trips_ms) - alone_ms; };
    std::printf("| launcher | round trip ms | own share ms | round trip vs minimal's "
                "| own share vs minimal's | own share vs script's | Pss kB | Anonymous kB |\n");
    std::printf("| --- | ---: | ---: | ---: | ---: | ---: | ---: | ---: |\n");
    for (const Variant &v : variants) {
        Ratios ratios = block_ratios(v, minimal, alone, block);
        std::printf("| %s | %.3f | %.3f | %.3f | %.2f | %.2f | %ld | %ld |\n", v.label.c_str(),
                    median(v.round_trips_ms), own_share(v), ratios.round_trip, ratios.own_share,
                    own_share(v) / own_share(script), median(v.pss_kb), median(v.anonymous_kb));
    }
    std::printf("| %s | %.3f | | | | | | |\n", alone.label.c_str(), alone_ms);

    // The walk past an ancestor of the launcher's own size: both rows run two
    // launchers, and differ only in what the inner one's walk reads.
    const double compared_ms = median(same_size.round_trips_ms) - median(longer.round_trips_ms);
    std::printf("\n| release build, nested | round trip ms |\n| --- | ---: |\n");
    for (const Variant *v : {&same_size, &longer})
        std::printf("| %s | %.3f |\n", v->label.c_str(), median(v->round_trips_ms));
    std::printf("\nAn ancestor of the launcher's size, compared all but one byte: %.3f ms, "
                "%.2f of the release build's own share\n",
                compared_ms, compared_ms / own_share(release));

    // Each budget is a ratio to the minimal C launcher, measured alternated with
    // the release build in the same run, so that the machine's own speed and
    // load, and its C library's memory, divide out.
    struct Budget {
        const char *what;
        double value, limit;
    };
    const Ratios release_ratios = block_ratios(release, minimal, alone, block);
    const Budget budgets[] = {
        {"round trip / minimal C launcher's", shown(release_ratios.round_trip), 1.03},
        {"own share / minimal C launcher's", shown(release_ratios.own_share), 1.05},
        {"Pss / minimal C launcher's",
         shown(double(median(release.pss_kb)) / double(median(minimal.pss_kb))), 1.10},
        {"anonymous / minimal C launcher's",
         shown(double(median(release.anonymous_kb)) / double(median(minimal.anonymous_kb))), 1.10},
    };
    std::printf("\n| budget | measured | at most |\n| --- | ---: | ---: |\n");
    for (const Budget &b : budgets)
        std::printf("| %s | %.2f | %.2f |\n", b.what, b.value, b.limit);
    std::printf("\n");
    int missed = 0;
    for (const Budget &b : budgets)
        if (b.value > b.limit) {
            std::printf("Budget missed: %s is %.2f, at most %.2f\n", b.what, b.value, b.limit);
            ++missed;
        }
    const int count = int(std::size(budgets));
    if (missed == 0)
        std::printf("bench: all %d budgets met\n", count);
    else
        std::printf("bench: %d of %d budgets missed\n", missed, count);
    return missed == 0 ? 0 : 1;
}
