// Placeholder until the settings file lands.
#include "config/settings.h"
EngineSettings settings = {100, 300, 305, 500, 900, 3200, 110, 310, 315, 510, 910, 3200, 19, 1, 0,
                           1, 1, 19, 1, 1, 1, 1, 1, 720, 0};
void ReadSwitches(int, char**) {}
void ReadSettings(const char*) {}
void ApplySetting(const char*, const char*) {}
