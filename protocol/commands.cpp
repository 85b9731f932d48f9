// Placeholder until the command interpreter lands: quit and new only.
#include "protocol/commands.h"

#include <cstdio>
#include <cstring>

#include "engine/keys.h"
#include "protocol/loop.h"

char opponentName[256];
int blackMovesFirst;
int postThinking = 1;

void DispatchCommand() {
  if (strcmp(commandWord, "quit") == 0) {
    printf("\ntorvane terminating!\n");
    if (icsMode) printf("tellics say torvane terminating!\n");
    EndProcess(0);
  }
  if (strcmp(commandWord, "new") == 0) {
    InitGame();
    engineSide = kBlack;
    moveCount = 0;
    if (icsMode) printf("tellics say Thanks for playing me!\n");
    history.castlingRights[history.ply] = kAllCastling;
    for (uint8_t right = 1; right <= 8; right = static_cast<uint8_t>(right << 1))
      XorKey(CurrentKey(), CastlingKey(right));
    MarkSetupComplete();
  }
}
