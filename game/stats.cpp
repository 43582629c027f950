#include "stats.h"

const char* const gGameStateNames[7] = {"TITLE", "RULES", "READY", "PLAYING", "P1_WINS", "P2_WINS", "CREDITS"};

Stats::Stats() = default;
