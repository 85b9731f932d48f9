// The helper threads of the strong search: beside the main thread, each searches the same
// root with a position and records of its own, sharing the table, until the main thread's
// search ends.
#pragma once

// Starts `count` helper threads on the calling thread's position and search records, which
// each has copied before this returns (fewer when the system refuses a thread); each then
// runs `search` on its copies.
void StartHelpers(int count, void (*search)());
// Raises the shared stop and joins every helper: none outlives the search.
void StopHelpers();
