#include "ai/AIThread.h"
