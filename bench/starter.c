/* The program of an outer launcher in the walk's rows: starts the launcher
   in the directory "inner" in its place, so that the outer launcher is the
   inner one's parent, the first ancestor its walk looks at. */
#include <unistd.h>

int main(void)
{
    if (chdir("inner") != 0)
        return 126;
    execl("./launcher", "./launcher", (char *)0);
    return 127;
}
