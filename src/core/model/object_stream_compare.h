// Deep comparison of values as an object stream holds them: same kinds, same content.
#pragma once

#include "model/value.h"

namespace hyx {

// True when a and b hold the same content: kinds match (8-bit and wide texts differ), floats
// are compared bit for bit with every NaN equal, maps in their held order. Sharing inside the
// values is not compared.
bool sameContent(const Value& a, const Value& b);

}  // namespace hyx
