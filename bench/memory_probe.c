/* The launched program of the memory runs: reads its parent's Pss and anonymous
   memory while the parent waits for it, and appends them as "PSS_KB ANON_KB" to
   the file BENCH_MEMORY_OUT names. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

int main(void)
{
    const char *out_path = getenv("BENCH_MEMORY_OUT");
    char path[64];
    char line[256];
    long pss = -1, anonymous = -1;
    FILE *rollup, *out;

    snprintf(path, sizeof path, "/proc/%ld/smaps_rollup", (long)getppid());
    rollup = fopen(path, "r");
    if (rollup == NULL || out_path == NULL)
        return 1;
    while (fgets(line, sizeof line, rollup) != NULL) {
        if (strncmp(line, "Pss:", 4) == 0)
            pss = atol(line + 4);
        else if (strncmp(line, "Anonymous:", 10) == 0)
            anonymous = atol(line + 10);
    }
    fclose(rollup);
    out = fopen(out_path, "a");
    if (out == NULL)
        return 1;
    fprintf(out, "%ld %ld\n", pss, anonymous);
    return fclose(out) == 0 ? 0 : 1;
}
