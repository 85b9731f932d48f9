// Engine settings: built-in defaults, the switches of the command line and the settings
// file read on every new.
#include "config/settings.h"

#include <sys/stat.h>

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

EngineSettings settings = {
    100, 300, 305, 500, 900, 3200, 110, 310, 315, 510, 910, 3200, kDefaultHashBits, 1, 0,
    0,   0,   1,   1,   19,  1,    1,   1,   1,   1,   720, 0};

namespace {

// What an entry of the settings file does with its value.
enum class KeyEffect { kBookthinker, kHashSize, kMaterial, kStrong };

// One known key. A material key stores the file's value plus `offset` in `field` and
// prints `message` with the stored number; use_bookthinker and strong print `message`
// when they turn their mode on; use_hashsize prints its own lines.
struct SettingKey {
  const char* name;
  KeyEffect effect;
  int EngineSettings::*field;
  int offset;
  const char* message;
};

// The known keys in table order; the table has room for 200, the slots after the known
// keys are empty. The middlegame pawn is stored 20 below the value written in the file.
constexpr int kKeySlots = 200;
constexpr SettingKey kKeys[kKeySlots] = {
    {"use_bookthinker", KeyEffect::kBookthinker, nullptr, 0,
     "\n[torvane] using bookthinker selected\n"},
    {"pawn_value", KeyEffect::kMaterial, &EngineSettings::pawnValue, -20,
     "\n[torvane] pawn value   = %d\n"},
    {"knight_value", KeyEffect::kMaterial, &EngineSettings::knightValue, 0,
     "\n[torvane] knight value = %d\n"},
    {"bishop_value", KeyEffect::kMaterial, &EngineSettings::bishopValue, 0,
     "\n[torvane] bishop value = %d\n"},
    {"rook_value", KeyEffect::kMaterial, &EngineSettings::rookValue, 0,
     "\n[torvane] rook value   = %d\n"},
    {"queen_value", KeyEffect::kMaterial, &EngineSettings::queenValue, 0,
     "\n[torvane] queen value  = %d\n"},
    {"king_value", KeyEffect::kMaterial, &EngineSettings::kingValue, 0,
     "\n[torvane] king value   = %d\n"},
    {"use_hashsize", KeyEffect::kHashSize, nullptr, 0, nullptr},
    {"pawn_value_endgame", KeyEffect::kMaterial, &EngineSettings::pawnValueEndgame, 0,
     "\n[torvane] end pawn val   = %d\n"},
    {"knight_value_endgame", KeyEffect::kMaterial, &EngineSettings::knightValueEndgame, 0,
     "\n[torvane] end knight val = %d\n"},
    {"bishop_value_endgame", KeyEffect::kMaterial, &EngineSettings::bishopValueEndgame, 0,
     "\n[torvane] end bishop val = %d\n"},
    {"rook_value_endgame", KeyEffect::kMaterial, &EngineSettings::rookValueEndgame, 0,
     "\n[torvane] end rook val   = %d\n"},
    {"queen_value_endgame", KeyEffect::kMaterial, &EngineSettings::queenValueEndgame, 0,
     "\n[torvane] end queen val  = %d\n"},
    {"king_value_endgame", KeyEffect::kMaterial, &EngineSettings::kingValueEndgame, 0,
     "\n[torvane] end king val   = %d\n"},
    {"strong", KeyEffect::kStrong, nullptr, 0, "\n[torvane] using strong mode selected\n"},
};
// Which slots the file being read has applied.
bool applied[kKeySlots];

// Index bits for a table of `megabytes` (switch or use_hashsize), or 0 when unsupported.
int HashBitsForSize(long long megabytes) {
  switch (megabytes) {
    case 32:
      return 19;
    case 64:
      return 20;
    case 128:
      return 21;
    case 256:
      return 22;
    default:
      return 0;
  }
}

int KeySlot(const char* key) {
  for (int slot = 0; slot < kKeySlots && kKeys[slot].name != nullptr; slot++)
    if (strcmp(key, kKeys[slot].name) == 0) return slot;
  return -1;
}

void ApplyHashSize(int megabytes) {
  if (megabytes == 0) return;
  printf("\n[torvane] using hashsize %dmb selected\n", megabytes);
  const int bits = HashBitsForSize(megabytes);
  if (bits != 0) {
    settings.hashBits = bits;
    settings.memoryCommandAllowed = 0;
    return;
  }
  printf("[torvane] hash size selected not supported\n");
  printf("[torvane] using default 32mb hash size\n");
  settings.hashBits = kDefaultHashBits;
}

// The strong key's value: not 0 turns the mode on, 0 turns it off unless the switch asked
// for it (a plugin entry or a match chose the mode for the whole process with the switch;
// a settings file read at a later new does not take that back).
void SetStrongFromFile(int value) {
  settings.strongMode = value != 0 || settings.strongSwitch != 0 ? 1 : 0;
}

// Reads one whitespace-delimited word, keeping at most size - 1 bytes of it (the rest
// of the word is read and dropped). Returns false at the end of the file before a word;
// *length is the number of bytes kept, which a NUL byte in the word makes differ from
// strlen.
bool ReadWord(FILE* file, char* word, int size, int* length) {
  int c;
  do c = fgetc(file);
  while (c != EOF && isspace(c));
  if (c == EOF) return false;
  int kept = 0;
  for (; c != EOF && !isspace(c); c = fgetc(file))
    if (kept < size - 1) word[kept++] = static_cast<char>(c);
  word[kept] = '\0';
  *length = kept;
  return true;
}

// Applies one entry of a known key and prints its message.
void ApplyKey(const SettingKey& entry, const char* value) {
  const int v = SettingValue(value);
  switch (entry.effect) {
    case KeyEffect::kBookthinker:
      // 0 leaves the swap as it was: once on, it stays on.
      if (v == 0) return;
      settings.swapColourCommands = 1;
      printf("%s", entry.message);
      return;
    case KeyEffect::kHashSize:
      ApplyHashSize(v);
      return;
    case KeyEffect::kStrong:
      SetStrongFromFile(v);
      if (v != 0) printf("%s", entry.message);
      return;
    case KeyEffect::kMaterial: {
      const int stored = ClampToInt(static_cast<long long>(v) + entry.offset);
      settings.*entry.field = stored;
      if (stored != 0) printf(entry.message, stored);
      return;
    }
  }
}

// The settings file opened for reading, or null when there is no regular file of that
// name: a directory opens on Linux but reads nothing, and a device such as /dev/zero would
// never end.
FILE* OpenSettingsFile(const char* fileName) {
  FILE* file = fopen(fileName, "r");
  struct stat status;
  if (file != nullptr && (fstat(fileno(file), &status) != 0 || !S_ISREG(status.st_mode))) {
    fclose(file);
    file = nullptr;
  }
  return file;
}

// Calls visit(slot, value) for each "*key value" entry of a known key, in file order;
// text outside the entries is comment.
template <typename Visit>
void ForEachKnownEntry(FILE* file, Visit visit) {
  char key[kSettingsKeySize];
  char value[kSettingsValueSize];
  for (;;) {
    int c;
    do c = fgetc(file);
    while (c != EOF && c != '*');
    if (c == EOF) return;
    int keyLength = 0, valueLength = 0;
    if (!ReadWord(file, key, kSettingsKeySize, &keyLength)) return;
    // An entry cut off by the end of the file has no value to apply.
    if (!ReadWord(file, value, kSettingsValueSize, &valueLength)) return;
    const int slot = static_cast<size_t>(keyLength) == strlen(key) ? KeySlot(key) : -1;
    if (slot >= 0) visit(slot, value);
  }
}

}  // namespace

int ClampToInt(int64_t value) {
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

int SettingValue(const char* value) {
  char* end = nullptr;
  // strtoll saturates on long digit strings; the int range is clamped here.
  return ClampToInt(strtoll(value, &end, 10));
}

void ApplySetting(const char* key, const char* value) {
  const int slot = KeySlot(key);
  if (slot >= 0) ApplyKey(kKeys[slot], value);
}

void ReadSettings(const char* fileName) {
  // Step 1. Open the file, or say that there is none.
  FILE* file = OpenSettingsFile(fileName);
  if (file == nullptr) {
    printf("\nNo %s file found - setting internal default values.\n\n", fileName);
    return;
  }
  printf("\n%s found. Loading values....   \n\n", fileName);
  // Step 2. "*key value" entries; text outside them is comment.
  memset(applied, 0, sizeof applied);
  ForEachKnownEntry(file, [](int slot, const char* value) {
    ApplyKey(kKeys[slot], value);
    applied[slot] = true;
  });
  // Step 3. Done.
  printf("\ndone. \n\n");
  fclose(file);
}

void ReadStrongSetting(const char* fileName) {
  FILE* file = OpenSettingsFile(fileName);
  if (file == nullptr) return;
  ForEachKnownEntry(file, [](int slot, const char* value) {
    if (kKeys[slot].effect == KeyEffect::kStrong) SetStrongFromFile(SettingValue(value));
  });
  fclose(file);
}

// Whether the engine was started under the name torvane-strong (a link to it, or a copy
// named torvane-strong.exe on Windows), letters of either case. GUIs keep one entry a
// program (xboard drops a plugin entry whose command already stands in its list), so the
// strong mode needs a command of its own beside torvane.
static bool StartedAsStrong(const char* program) {
  if (program == nullptr) return false;
  const char* name = program;
  for (const char* c = program; *c != '\0'; c++)
    if (*c == '/' || *c == '\\') name = c + 1;
  const auto sameLetters = [](const char* text, const char* lower, size_t length) {
    for (size_t i = 0; i < length; i++)
      if (tolower(static_cast<unsigned char>(text[i])) != lower[i]) return false;
    return true;
  };
  const char* const kStrongName = "torvane-strong";
  size_t length = strlen(name);
  if (length > 4 && sameLetters(name + length - 4, ".exe", 4)) length -= 4;
  return length == strlen(kStrongName) && sameLetters(name, kStrongName, length);
}

void ReadSwitches(int argc, char** argv) {
  if (argc > 0 && StartedAsStrong(argv[0])) {
    settings.strongMode = 1;
    settings.strongSwitch = 1;
  }
  // -strong counts even where a hash switch skips the next argument: skipped, it would
  // leave the mode off without a word, and the mode is what the user asked the engine for.
  for (int i = 1; i < argc; i++)
    if (strcmp(argv[i], "-strong") == 0) {
      settings.strongMode = 1;
      settings.strongSwitch = 1;
    }
  for (int i = 1; i < argc; i++) {
    int bits = 0;
    if (strcmp(argv[i], "-hash-32") == 0) bits = HashBitsForSize(32);
    if (strcmp(argv[i], "-hash-64") == 0) bits = HashBitsForSize(64);
    if (strcmp(argv[i], "-hash-128") == 0) bits = HashBitsForSize(128);
    if (strcmp(argv[i], "-hash-256") == 0) bits = HashBitsForSize(256);
    if (bits == 0) continue;
    settings.hashBits = bits;
    settings.nrTtBits = static_cast<uint8_t>(bits);
    settings.memoryCommandAllowed = 0;
    i++;  // the argument after a recognised switch is skipped unread
  }
}

void SettleTableSettings(uint8_t keepMethod) {
  settings.transpo = 1;
  settings.ref = 1;
  settings.nrTtBits = static_cast<uint8_t>(settings.hashBits);
  settings.twoLevelTable = 1;
  settings.ttValue = 1;
  settings.ttMove = 1;
  settings.timeStamp = 1;
  settings.useFlag = 1;
  settings.ageLimit = 720;
  settings.keepMethod = keepMethod;
}
