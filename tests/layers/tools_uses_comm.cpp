// Must not compile: comm and tools are side by side.
#include "comm/serial_comm.h"
