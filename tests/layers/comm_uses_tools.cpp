// Must not compile: comm and tools are side by side.
#include "tools/isotherm_models.h"
