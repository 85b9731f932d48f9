// Process entry: console set-up, switches, banner, then the front end the first command
// asks for: UCI after `uci`, xboard and the console otherwise.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "config/settings.h"
#include "protocol/bench.h"
#include "protocol/input.h"
#include "protocol/loop.h"
#include "protocol/session.h"
#include "uci/uci.h"

int main(int argc, char** argv) {
  // `torvane bench [depth]`: the strong bench for testing frameworks, then the end.
  if (IsBenchCommand(argc, argv)) return RunBenchCommand(argc, argv);
  // A GUI may signal the whole process group; the engine announces sigint=0.
  if (!isatty(STDIN_FILENO)) signal(SIGINT, SIG_IGN);
  setvbuf(stdout, nullptr, _IONBF, 0);
  setvbuf(stdin, nullptr, _IONBF, 0);
#ifdef _WIN32
  // Binary input: in text mode a Ctrl-Z byte reads as the end of input, and a CR may be
  // held back where the analysis's check for waiting input cannot see it. A CR before the
  // newline is a blank to the commands.
  _setmode(_fileno(stdin), _O_BINARY);
#endif
  InstallFailureHandlers();
  ReadSwitches(argc, argv);
  ReadStrongSetting(kSettingsFileName);
  PrintBanner();
  printf("\n--------\n");
  printf("\nThis version of Torvane is Winboard only!.\n");
  printf("\nIt must be loaded into a Winboard compatible\n");
  printf("\nchess gui interface.\n\n");
  printf("Type 'quit' to terminate\n\n");
  printf("\n> ");
  // The first command's line stays read ahead for the xboard loop, which sees it as if
  // nothing had looked.
  char word[kLineSize];
  if (PeekFirstWord(word) && strcmp(word, "uci") == 0) {
    ClearReadAhead();
    return RunUci(stdin);
  }
  CommandLoop();
  ReportAllocations();
  return 0;
}
