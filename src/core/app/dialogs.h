// The dialogs service under the names the desktop layer uses.
#pragma once

#include "model/dialogs.h"

namespace hyx::app {

using hyx::Dialogs;
using hyx::FileTypes;
using hyx::filterText;
using hyx::Icon;

}  // namespace hyx::app
