// Engine settings: built-in defaults, the hash switches and the settings file.
#pragma once

#include <cstdint>

// Index bits of the transposition table: the default (32 MB) and the four sizes.
constexpr int kDefaultHashBits = 19;
// Room for one key and one value word of the settings file (terminator included);
// longer words are cut, the rest of the word is dropped.
constexpr int kSettingsKeySize = 128;
constexpr int kSettingsValueSize = 4096;

struct EngineSettings {
  int pawnValue, knightValue, bishopValue, rookValue, queenValue, kingValue;
  int pawnValueEndgame, knightValueEndgame, bishopValueEndgame, rookValueEndgame, queenValueEndgame,
      kingValueEndgame;
  int hashBits;
  int memoryCommandAllowed;
  int swapColourCommands;
  // Not 0: the strong mode, another search and evaluation. The -strong switch sets it and
  // strongSwitch; the settings file's strong key sets or clears it, but cannot clear what
  // the switch asked for.
  int strongMode;
  int strongSwitch;
  // Transposition-table settings; always their defaults.
  uint8_t transpo, ref, nrTtBits, twoLevelTable, ttValue, ttMove, timeStamp, useFlag;
  uint16_t ageLimit;
  uint8_t keepMethod;
  // Index bits of the strong search's table (2^bits entries of 16 bytes) as the xboard
  // memory command chose them in the strong mode; 0 for 2^(hashBits + 1) entries.
  int strongTableBits = 0;
};

extern EngineSettings settings;

// The 64-bit value clamped into the range of int (so that no arithmetic on outside
// numbers overflows).
int ClampToInt(int64_t value);

// The transposition-table settings as every game uses them, whatever the file said: the
// table on with both levels, values and moves, the refutation table, the size of the
// hash switch or memory default, and `keepMethod` for the replacement.
void SettleTableSettings(uint8_t keepMethod);

// The settings file, read from the working directory.
constexpr const char* kSettingsFileName = "torvane.ini";

// Reads the switches of the command line: the hash switches (-hash-32 .. -hash-256), after
// which the next argument is skipped, and -strong, which takes no argument and counts
// wherever it stands; every other argument is ignored. A program named torvane-strong
// (torvane-strong.exe) plays the strong mode as -strong does.
void ReadSwitches(int argc, char** argv);
// Reads the settings file: "*key value" entries, everything else is comment.
// Prints the loading messages; a missing file leaves every setting as it was.
void ReadSettings(const char* fileName);
// Applies only the strong key of the settings file, silently. At start-up it lets the
// name announced before the first new (which reads the whole file) tell the mode.
void ReadStrongSetting(const char* fileName);
// Applies one entry of a known key (unknown keys do nothing) and prints its message.
void ApplySetting(const char* key, const char* value);
// The value word read as a decimal integer (blanks, sign, digits), saturated to the
// int range; 0 when it has no leading digits.
int SettingValue(const char* value);
