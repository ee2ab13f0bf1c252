# Test executables of this area: corvane_add_gtest(<Name>Tests SOURCES ... LIBS CorvaneCore)
