// The command interpreter: dispatch of one input line.
#pragma once

extern char opponentName[256];
extern int postThinking;

// Acts on commandWord / inputLine.
void DispatchCommand();
// Back to the state of a process that has read no command (a harness running many
// sessions in one process): no game set up, no black-to-move mark.
void ResetCommandState();
