// Anchor for the precompiled header of the test executables.
int main() { return 0; }
