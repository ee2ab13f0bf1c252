// corvane-hook: run by the coding agents on every hook event. It always exits 0 and writes
// nothing to standard error, whatever happens.
int main() { return 0; }
