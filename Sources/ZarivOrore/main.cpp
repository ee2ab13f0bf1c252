// corvane-setup: installs, reports and removes the agents' managed hooks.
int main() { return 0; }
