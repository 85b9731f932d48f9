// Process entry: console set-up, hash switches, banner, then the command loop.
#include <unistd.h>

#include <csignal>
#include <cstdio>

#include "config/settings.h"
#include "protocol/loop.h"

int main(int argc, char** argv) {
  engineSide = kBlack;
  // A GUI may signal the whole process group; the engine announces sigint=0.
  if (!isatty(STDIN_FILENO)) signal(SIGINT, SIG_IGN);
  setvbuf(stdout, nullptr, _IONBF, 0);
  setvbuf(stdin, nullptr, _IONBF, 0);
  InstallFailureHandlers();
  ReadSwitches(argc, argv);
  PrintBanner();
  printf("\n--------\n");
  printf("\nThis version of Torvane is Winboard only!.\n");
  printf("\nIt must be loaded into a Winboard compatible\n");
  printf("\nchess gui interface.\n\n");
  printf("Type 'quit' to terminate\n\n");
  printf("\n> ");
  CommandLoop();
  ReportAllocations();
  return 0;
}
