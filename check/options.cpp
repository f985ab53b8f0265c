/*
 * Turns the argument vector into check_options, or into a reason in `why` for refusing it.
 * read_options sets the defaults and then walks the arguments once, handing each option to
 * take_long_option or take_letters. Both answer with an options_result, and anything but
 * OPTIONS_READ ends the walk there. The index `at` goes down by reference, so that an option can
 * use up the argument after it. The operands are counted only after the walk, and the path on the
 * card is worked out last, because its default comes from the directory.
 */
#include "options.h"

#include "architecture.h"
#include "launcher_version.h"

#include <filesystem>
#include <vector>

const char usage_text[] =
    "Usage: launcher-check [OPTION]... DIR\n"
    "Checks the game directory DIR as the launcher will find it on the handheld's\n"
    "card, before it is copied there.\n"
    "\n"
    "Each finding is one line, FILE: error: TEXT (or warning, or note), FILE\n"
    "named as DIR names it; a summary line ends the output. An error would stop\n"
    "the game, a warning may, a note is a fact to know.\n"
    "\n"
    "  --mount=PATH      where the card is mounted on the device (default /mnt/sd)\n"
    "  --on-card=PATH    DIR's path below the card's root (default: DIR's own name)\n"
    "  --processor=ARCH  the target's processor, such as ARMv5TE (default ARMv4T,\n"
    "                    the family's oldest)\n"
    "  --kernel=KIND     the target's kernel: oabi, the old ABI alone, as Linux 2.4\n"
    "                    (the default); compat, EABI with the old ABI's calls too;\n"
    "                    eabi, EABI alone\n"
    "  -q, --quiet       print the errors and warnings alone, then the summary\n"
    "  -h, --help        print this text and exit\n"
    "      --version     print the version and exit\n"
    "\n"
    "Exit status: 0 when nothing was found that would stop the game, 1 when\n"
    "something was, 2 when DIR could not be read or the command line is wrong.\n";

// The three pieces join at compile time, so LAUNCHER_VERSION has to be a string literal.
const char version_text[] = "launcher-check (launcher) " LAUNCHER_VERSION "\n";

const char try_help_text[] = "Try 'launcher-check --help' for more information.\n";

namespace {

// usage_text names this default in words of its own, so the two have to change together.
const char default_mount[] = "/mnt/sd";
const char end_of_options[] = "--";
const char long_prefix[] = "--";

// Help and version are results, not settings, so the first one met decides: "--help --bad" gives
// the help, "--bad --help" an error.
enum flag_result { FLAG_TAKEN, FLAG_HELP, FLAG_VERSION, FLAG_UNKNOWN };

/* An option that takes no value, by its long name or its letter. */
flag_result take_flag(const std::string &name, check_options &options)
{
    if (name == "--help" || name == "-h")
        return FLAG_HELP;
    if (name == "--version")
        return FLAG_VERSION;
    if (name == "--quiet" || name == "-q") {
        options.quiet = true;
        return FLAG_TAKEN;
    }
    return FLAG_UNKNOWN;
}

// has_value tells "--mount=", whose value is empty, from a "--mount" that ends the command line
// and has none.
struct option_value {
    std::string name, value;
    bool has_value;
};

/* "--name=value", or "--name" and the next argument as its value. */
option_value split_option(const std::string &argument, int &at, int argc, char *const *argv)
{
    // The first '=' alone splits, so "--mount=/a=b" gives the value "/a=b".
    size_t equals = argument.find('=');
    if (equals != std::string::npos)
        return {argument.substr(0, equals), argument.substr(equals + 1), true};
    // Moving the caller's index keeps the value from being read again as an operand. The next
    // argument is taken whatever it looks like: "--mount -q" mounts at "-q".
    if (at + 1 < argc)
        return {argument, argv[++at], true};
    return {argument, "", false};
}

bool takes_value(const std::string &name)
{
    // Each name here needs its own branch in take_value, whose last branch reads any other name as
    // --kernel.
    return name == "--mount" || name == "--on-card" || name == "--processor" || name == "--kernel";
}

bool take_value(const option_value &option, check_options &options, bool &on_card_given,
                std::string &why)
{
    if (!option.has_value) {
        why = option.name + " needs a value";
        return false;
    }
    if (option.name == "--mount") {
        options.at.mount = option.value;
    } else if (option.name == "--on-card") {
        options.at.on_card = option.value;
        on_card_given = true;
    } else if (option.name == "--processor") {
        // The field is written before it is tested, so after a refusal it holds NO_ARCHITECTURE.
        options.held_to.processor = architecture_named(option.value);
        if (options.held_to.processor == NO_ARCHITECTURE) {
            why = "no ARM architecture is named " + option.value;
            return false;
        }
    } else if (!kernel_named(option.value, options.held_to.kernel)) { /* --kernel */
        why = "--kernel is oabi, compat or eabi, not " + option.value;
        return false;
    }
    return true;
}

options_result flag_outcome(flag_result taken, const std::string &name, std::string &why)
{
    switch (taken) {
    case FLAG_HELP:
        return OPTIONS_HELP;
    case FLAG_VERSION:
        return OPTIONS_VERSION;
    case FLAG_UNKNOWN:
        why = "unknown option " + name;
        return OPTIONS_WRONG;
    default:
        return OPTIONS_READ;
    }
}

/* "--name", "--name=value" or "--name value". */
options_result take_long_option(const std::string &argument, int &at, int argc, char *const *argv,
                                check_options &options, bool &on_card_given, std::string &why)
{
    // Without an '=' find gives npos, and substr then takes the whole argument.
    std::string name = argument.substr(0, argument.find('='));
    if (takes_value(name))
        return take_value(split_option(argument, at, argc, argv), options, on_card_given, why)
                   ? OPTIONS_READ
                   : OPTIONS_WRONG;
    flag_result taken = take_flag(name, options);
    // The sizes differ only where "=value" was cut off. "--help=x" is refused here, while
    // "--foo=x" goes on to be reported as the unknown option --foo.
    if (taken != FLAG_UNKNOWN && name.size() != argument.size()) {
        why = name + " takes no value";
        return OPTIONS_WRONG;
    }
    return flag_outcome(taken, name, why);
}

/* "-q", or letters together, as "-qh". */
options_result take_letters(const std::string &argument, check_options &options, std::string &why)
{
    // Starts after the dash and gives each letter a dash of its own, so that take_flag can match
    // it. "-qx" sets quiet and then fails on "-x"; "-hq" returns at the h.
    for (size_t at = 1; at < argument.size(); ++at) {
        std::string letter = std::string("-") + argument[at];
        options_result taken = flag_outcome(take_flag(letter, options), letter, why);
        if (taken != OPTIONS_READ)
            return taken;
    }
    return OPTIONS_READ;
}

/* The last name of the directory's absolute path. */
std::string own_name(const std::string &directory)
{
    // With an error code, absolute returns an empty path on failure instead of throwing, and the
    // name then comes out empty. Normalizing "/home/me/game/." leaves "/home/me/game/", which has
    // no filename, so the parent step is what yields "game". For "/" the name is empty.
    std::error_code failed;
    std::filesystem::path path = std::filesystem::absolute(directory, failed).lexically_normal();
    if (!path.has_filename())
        path = path.parent_path();
    return path.filename().string();
}

/* An operand, as a GNU tool takes it: "-" alone is one. */
bool is_option(const std::string &argument)
{
    return argument.size() > 1 && argument[0] == '-';
}

} // namespace

options_result read_options(int argc, char *const *argv, check_options &options, std::string &why)
{
    options.at.mount = default_mount;
    options.held_to.processor = architecture_named(oldest_processor);
    options.held_to.kernel = KERNEL_OLD_ABI;
    options.quiet = false;
    bool on_card_given = false;
    std::vector<std::string> directories;
    // take_long_option may move `at` forward by one, past a value that it took.
    for (int at = 1; at < argc; ++at) {
        std::string argument = argv[at];
        // Everything after "--" is an operand, even "-q". Where "--" comes last the range is
        // empty.
        if (argument == end_of_options) {
            directories.insert(directories.end(), argv + at + 1, argv + argc);
            break;
        }
        if (!is_option(argument)) {
            directories.push_back(argument);
            continue;
        }
        options_result taken =
            argument.rfind(long_prefix, 0) == 0
                ? take_long_option(argument, at, argc, argv, options, on_card_given, why)
                : take_letters(argument, options, why);
        if (taken != OPTIONS_READ)
            return taken;
    }
    // Tested after the loop, so that help, version or a wrong option is answered even where no
    // directory is given.
    if (directories.size() != 1) {
        why = directories.empty() ? "no game directory given" : "one game directory at a time";
        return OPTIONS_WRONG;
    }
    options.directory = directories.front();
    // The flag is asked, not whether the path is empty, so an explicit "--on-card=" stays empty.
    if (!on_card_given)
        options.at.on_card = own_name(options.directory);
    return OPTIONS_READ;
}
