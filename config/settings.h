// Engine settings: built-in defaults, the hash switches and the settings file.
#pragma once

#include <cstdint>

struct EngineSettings {
  int pawnValue, knightValue, bishopValue, rookValue, queenValue, kingValue;
  int pawnValueEndgame, knightValueEndgame, bishopValueEndgame, rookValueEndgame,
      queenValueEndgame, kingValueEndgame;
  int hashBits;
  int memoryCommandAllowed;
  int swapColourCommands;
  // Transposition-table settings; always their defaults.
  uint8_t transpo, ref, nrTtBits, twoLevelTable, ttValue, ttMove, timeStamp, useFlag;
  uint16_t ageLimit;
  uint8_t keepMethod;
};

extern EngineSettings settings;

// Reads the hash switches of the command line.
void ReadSwitches(int argc, char** argv);
// Reads the settings file and applies its entries.
void ReadSettings(const char* fileName);
void ApplySetting(const char* key, const char* value);
