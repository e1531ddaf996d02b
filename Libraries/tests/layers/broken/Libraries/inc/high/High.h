// The upper library, looking down as it may.
#pragma once

#include <low/Low.h>
