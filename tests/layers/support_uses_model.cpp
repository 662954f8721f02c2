// Must not compile: support is below model.
#include "model/value.h"
