/* The linked game's own library, found only in the game's ./Corvelane. */
const char *title_greeting(void)
{
    return "greetings from libtitle";
}
