/* A dynamically linked game whose library lies in ./Corvelane: says where the
   loader found that library, then what the library says. */
#define _GNU_SOURCE /* dl_iterate_phdr */
#include <link.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

const char *title_greeting(void);

static int report_title_library(struct dl_phdr_info *info, size_t size, void *unused)
{
    (void)size;
    (void)unused;
    if (strstr(info->dlpi_name, "libtitle.so"))
        dprintf(STDOUT_FILENO, "linked: library %s\n", info->dlpi_name);
    return 0;
}

int main(void)
{
    dl_iterate_phdr(report_title_library, NULL);
    dprintf(STDOUT_FILENO, "linked: %s\n", title_greeting());
    return 0;
}
