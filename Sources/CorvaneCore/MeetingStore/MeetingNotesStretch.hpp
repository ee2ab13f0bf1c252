#pragma once

// The stretch type lives with the notes value.
#include "MeetingStore/MeetingNotes.hpp"
