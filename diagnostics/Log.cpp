#include "diagnostics/Log.h"
