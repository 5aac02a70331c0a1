#include "game/Replay.h"
