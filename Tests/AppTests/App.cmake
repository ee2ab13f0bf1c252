# Further application test executables: corvane_add_gtest(... LIBS CorvaneAppLib LABELS app)
