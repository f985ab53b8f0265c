/*
 * Reads bounded pieces of a file into the caller's buffers and decodes ELF fields from them.
 * read_at seeks and then relies on read_up_to, so it moves the descriptor's file position.
 * is_elf_ident should pass before elf_layout_of picks a layout, since that takes any class but
 * 64-bit as 32-bit; the layout's offsets then go to field and read_word.
 */
#include "file_reads.h"
#include "system_calls.h"

#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

/* Skipped before launcher.conf's first word, where Windows editors put it, and
   looked for before a script's "#!". */
const char byte_order_mark[4] = "\xEF\xBB\xBF";

static const char elf_mark[ELF_MAGIC_SIZE + 1] = "\x7f"
                                                 "ELF";

bool read_up_to(int file, unsigned char *bytes, size_t size, size_t &length)
{
    length = 0;
    while (length < size) {
        ssize_t got = read_once(file, bytes + length, size - length);
        if (got < 0)
            return false;
        if (got == 0)
            break;
        length += static_cast<size_t>(got);
    }
    return true;
}

int open_regular_file(const char *path)
{
    /* Without O_NONBLOCK, opening a FIFO waits for a writer that may never come. */
    int file = open(path, O_RDONLY | O_NONBLOCK);
    if (file < 0)
        return -1;
    struct stat status;
    // Asked of the open descriptor, not the path, so the answer holds for the very file that is
    // read later.
    if (fstat(file, &status) != 0 || !S_ISREG(status.st_mode)) {
        close_quietly(file);
        return -1;
    }
    return file;
}

bool read_at(int file, unsigned long offset, unsigned char *bytes, size_t size)
{
    size_t length = 0;
    // The limit is checked before the cast, which could otherwise turn a large offset negative.
    // read_up_to also succeeds at an early end of file, so the length is compared too.
    return offset <= OFFSET_LIMIT && lseek(file, static_cast<off_t>(offset), SEEK_SET) >= 0 &&
           read_up_to(file, bytes, size, length) && length == size;
}

unsigned long field(const unsigned char *at, size_t size, bool big_endian)
{
    unsigned long value = 0;
    // Takes the most significant byte first: little-endian bytes 34 12 (hex) are read from the
    // last one back and give 0x1234.
    for (size_t i = 0; i < size; ++i)
        value = (value << 8) | at[big_endian ? i : size - 1 - i];
    return value;
}

bool starts_with(const unsigned char *bytes, size_t length, const char *mark)
{
    size_t mark_length = strlen(mark);
    return length >= mark_length && memcmp(bytes, mark, mark_length) == 0;
}

bool has_elf_magic(const unsigned char *start, size_t length)
{
    // A shorter start is compared only as far as it goes, so zero bytes match.
    if (length > ELF_MAGIC_SIZE)
        length = ELF_MAGIC_SIZE;
    return memcmp(start, elf_mark, length) == 0;
}

bool is_elf_ident(const unsigned char *start, size_t length)
{
    return length >= ELF_IDENT_SIZE && has_elf_magic(start, ELF_MAGIC_SIZE) &&
           (start[ELF_CLASS_AT] == ELF_CLASS_32 || start[ELF_CLASS_AT] == ELF_CLASS_64) &&
           (start[ELF_DATA_AT] == ELF_DATA_LITTLE_ENDIAN ||
            start[ELF_DATA_AT] == ELF_DATA_BIG_ENDIAN);
}

static const elf_layout elf32 = {52, 4, 28, 42, 44, 32, 4, 16};
static const elf_layout elf64 = {64, 8, 32, 54, 56, 56, 8, 32};

const elf_layout &elf_layout_of(const unsigned char *ident)
{
    return ident[ELF_CLASS_AT] == ELF_CLASS_64 ? elf64 : elf32;
}

bool read_word(const unsigned char *at, size_t size, bool big_endian, unsigned long &value)
{
    if (size == 4) {
        value = field(at, 4, big_endian);
        return true;
    }
    // The high half comes first only in big-endian files. `value` gets the low half even when the
    // result is false.
    unsigned long high = field(at + (big_endian ? 0 : 4), 4, big_endian);
    value = field(at + (big_endian ? 4 : 0), 4, big_endian);
    return high == 0;
}
