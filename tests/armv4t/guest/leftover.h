/* Where the stand-in menu and the game's leftover child tell each other that
   the menu runs and that the signal is sent: the initramfs's own root. */
#ifndef GUEST_LEFTOVER_H
#define GUEST_LEFTOVER_H

#define MENU_STARTED "/menu-started"
#define LEFTOVER_SENT "/leftover-sent"
/* The entry of the launcher's environment that has the menu wait for it. */
#define AWAIT_LEFTOVER "MENU_AWAITS_LEFTOVER=1"

#endif
