# Further application sources: target_sources(CorvaneAppLib PRIVATE ...)
