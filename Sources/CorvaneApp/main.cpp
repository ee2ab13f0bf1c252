/*
 * Hands the command line to ProcessEntry and returns its exit code.
 */
#include "CorvaneApp/Shell/ProcessEntry.hpp"

int main(int argc, char* argv[]) { return corvane::ProcessEntry::main(argc, argv); }
