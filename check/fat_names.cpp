/*
 * Judges file names by FAT's rules: fat_refusal puts into words what a name may not hold, and
 * fat_twins groups the names whose fat_folded forms are equal.
 */
#include "fat_names.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>

namespace {

/* Besides the control characters, and '/' that no name holds anyway. */
const char refused_characters[] = "\"*:<>?\\|";
const unsigned char first_printable = 0x20;

// Three words come out as "a, b and c", two as "a and b", and none as an empty text.
std::string joined(const std::vector<std::string> &words)
{
    std::string text;
    for (size_t i = 0; i < words.size(); ++i)
        text += (i == 0 ? "" : i + 1 == words.size() ? " and " : ", ") + words[i];
    return text;
}

std::string control_character(unsigned char c)
{
    char text[40];
    (void)std::snprintf(text, sizeof text, "a control character (byte 0x%02x)", c);
    return text;
}

} // namespace

std::string fat_refusal(const std::string &name)
{
    std::vector<std::string> refused;
    for (char c : name) {
        // Where char is signed, the bytes of a UTF-8 letter are negative and would pass for
        // control characters without this cast.
        unsigned char byte = static_cast<unsigned char>(c);
        std::string word;
        // Tested before strchr, which would find a zero byte as the end of its list.
        if (byte < first_printable)
            word = control_character(byte);
        else if (std::strchr(refused_characters, c) != nullptr)
            word = std::string("'") + c + "'";
        // A character is named once however often it occurs: "a:b:c" gives one "':'".
        if (!word.empty() && std::find(refused.begin(), refused.end(), word) == refused.end())
            refused.push_back(word);
    }
    return joined(refused);
}

std::string fat_folded(const std::string &name)
{
    std::string folded = name;
    std::transform(folded.begin(), folded.end(), folded.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return folded;
}

std::vector<std::vector<std::string>> fat_twins(std::vector<std::string> names)
{
    // Sorting by the folded form puts twins side by side, so that one pass finds them; the name
    // itself settles ties.
    std::sort(names.begin(), names.end(), [](const std::string &a, const std::string &b) {
        std::string fa = fat_folded(a), fb = fat_folded(b);
        return fa != fb ? fa < fb : a < b;
    });
    std::vector<std::vector<std::string>> twins;
    for (size_t i = 0; i < names.size();) {
        size_t end = i + 1;
        while (end < names.size() && fat_folded(names[end]) == fat_folded(names[i]))
            ++end;
        if (end - i > 1) {
            std::vector<std::string> group(names.begin() + static_cast<std::ptrdiff_t>(i),
                                           names.begin() + static_cast<std::ptrdiff_t>(end));
            std::sort(group.begin(), group.end());
            twins.push_back(group);
        }
        // With "README", "readme" and "x", the first group ends at 2, and the pass goes on with
        // "x", which stands alone.
        i = end;
    }
    return twins;
}
