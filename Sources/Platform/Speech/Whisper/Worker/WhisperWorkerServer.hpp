#pragma once

#include "Platform/Speech/Whisper/Engine/WhisperTranscriber.hpp"

namespace corvane {

// The worker's side: answers the requests read from the stream socket `fd` with `model`, each on
// a thread free for it (both sides of a call transcribe at once; a thread stays for the next), until the stream ends or
// breaks. A request's giveUp says yes once the program's cancel of it has been read, or once the stream has ended. The
// caller ends the process when this returns: requests still running hold on to nothing of the caller's but `model`.
void serveWhisperRequests(int fd, const WhisperTranscriber& model);

}  // namespace corvane
