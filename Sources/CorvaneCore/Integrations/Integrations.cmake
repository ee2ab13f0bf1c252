# Sources of this area: target_sources(CorvaneCore PRIVATE ...) or, for code on corvane-hook's path, target_sources(CorvaneHookCore PRIVATE ...).
