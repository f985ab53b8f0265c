/* A game that does nothing, and in the bench boot's initramfs the menu too:
   the part of every round trip that no launcher can save. */
int main(void)
{
    return 0;
}
