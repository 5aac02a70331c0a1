#pragma once
// How long the program takes to show its first frame, for ORVANTA_TIMING=1. Window thread only.

namespace orv {

// The program's main has begun: the time after main is measured from here (by default from
// the library's start).
void NoteProgramStart();

// Called by the board picture at every paint; with ORVANTA_TIMING=1 in the environment the
// first call prints the time since the process started to standard error.
void NoteFirstFrame();

} // namespace orv
