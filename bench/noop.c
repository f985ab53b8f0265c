/* A program that does nothing, as the launched program and as the device menu. */
int main(void)
{
    return 0;
}
