/* Stands in for the device menu on the emulated handheld: reports on the console
   what it received, then the marker line at which the test cuts the power, and
   stays up, as the menu does, until the power goes. */
#include <stdio.h>
#include <unistd.h>

extern char **environ;

int main(int argc, char **argv)
{
    char cwd[4096];
    printf("gp2xmenu: cwd=%s\n", getcwd(cwd, sizeof cwd) ? cwd : "unknown");
    for (int i = 0; i < argc; ++i)
        printf("gp2xmenu: argv=%s\n", argv[i]);
    for (char **variable = environ; *variable; ++variable)
        printf("gp2xmenu: env=%s\n", *variable);
    printf("%s\n", MENU_MARKER);
    fflush(stdout);
    for (;;)
        pause();
}
