// Runs a core calculation and turns its refusal (an error of the given type, whose message is
// the calculator window's own text) into the refusal of `hyxtool calc`.
#pragma once

#include <utility>

#include "calc_inputs.h"

namespace hyxtool::calc {

template <typename Error, typename F>
auto refusingOn(F&& f) -> decltype(f()) {
    try {
        return std::forward<F>(f)();
    } catch (const Error& e) {
        throw CalcRefusal(e.what());
    }
}

}  // namespace hyxtool::calc
