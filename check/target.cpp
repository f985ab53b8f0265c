/*
 * Turns architecture and kernel names into values, and a target back into words. Both directions
 * for architectures go through architecture_name, so they share its numbering. Apart from these,
 * the mount point and the path on the card are joined into one device path.
 */
#include "target.h"

#include "architecture.h"

#include <algorithm>
#include <cctype>

const char oldest_processor[] = "ARMv4T";

namespace {

const char architecture_prefix[] = "arm";

std::string lower_case(std::string text)
{
    // tolower is undefined for a negative char, hence the cast to unsigned.
    std::transform(text.begin(), text.end(), text.begin(), [](char c) {
        return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    });
    return text;
}

const char *kernel_words(kernel_kind kernel)
{
    switch (kernel) {
    case KERNEL_COMPAT:
        return "an EABI kernel that takes the old ABI's calls too";
    case KERNEL_EABI:
        return "a kernel of EABI alone";
    default:
        return "a kernel of the old ABI alone (Linux 2.4)";
    }
}

std::string without_trailing_slashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

} // namespace

int architecture_named(const std::string &name)
{
    std::string wanted = lower_case(name);
    // Only a leading "arm" goes, so "ARMv5TE" and "v5TE" both become "v5te"; the size less one
    // leaves out the terminating zero.
    if (wanted.rfind(architecture_prefix, 0) == 0)
        wanted.erase(0, sizeof architecture_prefix - 1);
    // Numbers must run from 1 without a gap: the first null name ends the search.
    for (int number = 1; architecture_name(number) != nullptr; ++number)
        if (lower_case(architecture_name(number)) == wanted)
            return number;
    return NO_ARCHITECTURE;
}

std::string architecture_words(int architecture)
{
    const char *name = architecture_name(architecture);
    return name != nullptr ? std::string("ARM") + name : "an unnamed ARM architecture";
}

bool kernel_named(const std::string &name, kernel_kind &kernel)
{
    struct named_kernel {
        const char *name;
        kernel_kind kernel;
    };
    // Matched exactly, case included; on failure `kernel` keeps its value.
    static const named_kernel kernels[] = {
        {"oabi", KERNEL_OLD_ABI}, {"compat", KERNEL_COMPAT}, {"eabi", KERNEL_EABI}};
    const named_kernel *end = kernels + sizeof kernels / sizeof kernels[0];
    const named_kernel *found =
        std::find_if(kernels, end, [&](const named_kernel &k) { return name == k.name; });
    if (found == end)
        return false;
    kernel = found->kernel;
    return true;
}

std::string target_words(const target &of)
{
    return "an " + architecture_words(of.processor) + " processor with " + kernel_words(of.kernel);
}

std::string device_directory(const placement &at)
{
    std::string mount = without_trailing_slashes(at.mount);
    std::string below = at.on_card;
    while (!below.empty() && below.front() == '/')
        below.erase(0, 1);
    below = without_trailing_slashes(below);
    if (below.empty())
        return mount;
    // A root mount is dropped here, so "/" and "/game/" give "/game", not "//game".
    return (mount == "/" ? "" : mount) + "/" + below;
}
