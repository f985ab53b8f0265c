/* The names a FAT card holds: its long names refuse some characters, and it
   takes two names that differ only in case for one. */
#ifndef FAT_NAMES_H
#define FAT_NAMES_H

#include <string>
#include <vector>

/* What FAT refuses in `name`, in words: "':'", "':' and '?'", "a control
   character (byte 0x0d)"; empty for a name it holds. */
std::string fat_refusal(const std::string &name);

/* `name` as FAT compares names: its ASCII letters in one case. Letters beyond
   ASCII are compared by the card's code page, which a PC does not know, and
   are left as they are. */
std::string fat_folded(const std::string &name);

/* The groups of `names` that FAT takes for one name, two or more names each,
   each sorted. */
std::vector<std::vector<std::string>> fat_twins(std::vector<std::string> names);

#endif
