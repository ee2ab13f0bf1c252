#pragma once

// The title tidy lives with the notes value.
#include "MeetingStore/MeetingNotes.hpp"
