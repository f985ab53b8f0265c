/*
 * Supplies the demo's greeting as a string literal, never to be freed.
 */
#include "greeting.h"

const char *greeting()
{
    return "hello from libgreeting.so in ./Corvelane";
}
