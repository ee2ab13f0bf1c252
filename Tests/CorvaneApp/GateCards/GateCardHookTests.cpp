#include "GateCardTestSupport.hpp"
