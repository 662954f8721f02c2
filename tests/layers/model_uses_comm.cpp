// Must not compile: model is below comm.
#include "comm/serial_comm.h"
