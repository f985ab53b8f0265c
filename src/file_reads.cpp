#include "file_reads.h"

#include <errno.h>
#include <string.h>
#include <unistd.h>

static const char elf_mark[ELF_MAGIC_SIZE + 1] = "\x7f"
                                                 "ELF";

bool read_up_to(int file, unsigned char *bytes, size_t size, size_t &length)
{
    length = 0;
    while (length < size) {
        ssize_t got = read(file, bytes + length, size - length);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            break;
        length += static_cast<size_t>(got);
    }
    return true;
}

bool read_at(int file, unsigned long offset, unsigned char *bytes, size_t size)
{
    size_t length = 0;
    return offset <= OFFSET_LIMIT && lseek(file, static_cast<off_t>(offset), SEEK_SET) >= 0 &&
           read_up_to(file, bytes, size, length) && length == size;
}

unsigned long field(const unsigned char *at, size_t size, bool big_endian)
{
    unsigned long value = 0;
    for (size_t i = 0; i < size; ++i)
        value = (value << 8) | at[big_endian ? i : size - 1 - i];
    return value;
}

bool has_elf_magic(const unsigned char *start, size_t length)
{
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
