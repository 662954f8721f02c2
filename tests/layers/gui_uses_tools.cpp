// Must not build: the desktop talks to the application layer, not to the tools.
#include "tools/isotherm_models.h"
