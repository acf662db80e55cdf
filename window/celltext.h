#pragma once

// The grid cell text lives with the other text forms of a value.
#include "data/valuetext.h"
