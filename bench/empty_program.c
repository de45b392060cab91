/* A program that does nothing: what Wine takes to start and end one is the
   floor under every figure of a Windows program it runs. */
int main(void) { return 0; }
