# Further platform services: target_sources(CorvanePlatform PRIVATE ...)
