// The replay driver of the fuzz entry points lives with the fuzz helper.
#pragma once
#include "../../../cmake/fuzz/FuzzReplay.h"
