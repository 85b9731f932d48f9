// The command interpreter: dispatch of one input line.
#pragma once

extern char opponentName[256];
extern int postThinking;

// Acts on commandWord / inputLine.
void DispatchCommand();
