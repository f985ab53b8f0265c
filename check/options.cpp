/*
 * Turns the command line into a check_options, filling in the defaults first and then going
 * through the arguments in order, so a later option replaces an earlier one of the same name.
 * read_options walks the arguments; split_option parts an option from its value and may move that
 * walk on by one, and take_option stores the value or puts the complaint in `why`. A result other
 * than OPTIONS_READ can leave the options half filled.
 */
#include "options.h"

#include "architecture.h"

#include <filesystem>
#include <vector>

const char usage_text[] =
    "Usage: launcher-check [OPTION]... DIR\n"
    "Checks the game directory DIR as the launcher will find it on the handheld's\n"
    "card, before it is copied there: one line for each finding, then a summary.\n"
    "\n"
    "  --mount=PATH      where the card is mounted on the device (default /mnt/sd)\n"
    "  --on-card=PATH    DIR's path below the card's root (default: DIR's own name)\n"
    "  --processor=ARCH  the target's processor, such as ARMv5TE (default ARMv4T,\n"
    "                    the family's oldest)\n"
    "  --kernel=KIND     the target's kernel: oabi, the old ABI alone, as Linux 2.4\n"
    "                    (the default); compat, EABI with the old ABI's calls too;\n"
    "                    eabi, EABI alone\n"
    "  --help            this text\n"
    "\n"
    "Exit status: 0 when nothing was found that would stop the game, 1 when\n"
    "something was, 2 when DIR could not be read.\n";

namespace {

const char default_mount[] = "/mnt/sd";

struct option_value {
    std::string name, value;
    // Tells "--mount=", whose value is given but empty, from a "--mount" that ends the command
    // line.
    bool has_value;
};

/* "--name=value", or "--name" and the next argument as its value. */
option_value split_option(const std::string &argument, int &at, int argc, char *const *argv)
{
    // Only the first '=' splits, so a value may hold others: "--mount=/a=b" gives "/a=b".
    size_t equals = argument.find('=');
    if (equals != std::string::npos)
        return {argument.substr(0, equals), argument.substr(equals + 1), true};
    // The next argument is the value even if it starts with "--". Moving the caller's `at` on
    // keeps the loop from reading it again as an option or a directory.
    if (at + 1 < argc)
        return {argument, argv[++at], true};
    return {argument, "", false};
}

bool take_option(const option_value &option, check_options &options, bool &on_card_given,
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
        options.held_to.processor = architecture_named(option.value);
        if (options.held_to.processor == NO_ARCHITECTURE) {
            why = "no ARM architecture is named " + option.value;
            return false;
        }
    } else if (option.name == "--kernel") {
        if (!kernel_named(option.value, options.held_to.kernel)) {
            why = "--kernel is oabi, compat or eabi, not " + option.value;
            return false;
        }
    } else {
        why = "no option " + option.name;
        return false;
    }
    return true;
}

/* The last name of the directory's absolute path. */
std::string own_name(const std::string &directory)
{
    std::error_code failed;
    // Normalising works on the text alone and follows no links. For "." in /home/games/chess it
    // leaves "/home/games/chess/", which has no last name, so the parent path is taken and gives
    // "chess".
    std::filesystem::path path = std::filesystem::absolute(directory, failed).lexically_normal();
    if (!path.has_filename())
        path = path.parent_path();
    return path.filename().string();
}

} // namespace

options_result read_options(int argc, char *const *argv, check_options &options, std::string &why)
{
    options.at.mount = default_mount;
    options.held_to.processor = architecture_named(oldest_processor);
    options.held_to.kernel = KERNEL_OLD_ABI;
    bool on_card_given = false;
    std::vector<std::string> directories;
    for (int at = 1; at < argc; ++at) {
        std::string argument = argv[at];
        if (argument == "--help")
            return OPTIONS_HELP;
        // A single dash does not make an option: "-x" counts as a directory. After "--" everything
        // does, even names that start with "--".
        if (argument.rfind("--", 0) != 0 || argument == "--") {
            if (argument == "--")
                for (++at; at < argc; ++at)
                    directories.emplace_back(argv[at]);
            else
                directories.push_back(argument);
            continue;
        }
        if (!take_option(split_option(argument, at, argc, argv), options, on_card_given, why))
            return OPTIONS_WRONG;
    }
    if (directories.size() != 1) {
        why = directories.empty() ? "no game directory given" : "one game directory at a time";
        return OPTIONS_WRONG;
    }
    options.directory = directories.front();
    // The flag, not an empty path, decides, so an empty "--on-card=" stays as given.
    if (!on_card_given)
        options.at.on_card = own_name(options.directory);
    return OPTIONS_READ;
}
