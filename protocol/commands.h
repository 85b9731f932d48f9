// The command interpreter: dispatch of one input line.
#pragma once

// Acts on input.commandWord / input.inputLine.
void DispatchCommand();
