// A loadable library that is not the drop work module: it exports something else.
extern "C" int corvane_test_stranger() { return 7; }
