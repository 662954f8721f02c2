#include "model/view_state.h"

#include <algorithm>
#include <stdexcept>

#include "model/quantities.h"

namespace hyx {

std::vector<int> ViewState::allAxisSelections() {
    std::vector<int> all(axisList().size());
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int>(i);
    return all;
}

void ViewState::reset() {
    principalAxis = std::string(kAxisCumulativeTime);
    axisSelections = allAxisSelections();
}

bool ViewState::setPrincipalAxis(std::string_view axis) {
    const auto& axes = principalAxes();
    if (std::find(axes.begin(), axes.end(), axis) == axes.end())
        throw std::invalid_argument("Unknown principal axis '" + std::string(axis) + "'");
    if (principalAxis == axis) return false;
    principalAxis = std::string(axis);
    return true;
}

bool ViewState::setAxisSelections(std::vector<int> selections) {
    const int count = static_cast<int>(axisList().size());
    for (int s : selections)
        if (s < 0 || s >= count)
            throw std::invalid_argument("Unknown dependent axis " + std::to_string(s));
    std::sort(selections.begin(), selections.end());
    selections.erase(std::unique(selections.begin(), selections.end()), selections.end());
    if (selections == axisSelections) return false;
    axisSelections = std::move(selections);
    return true;
}

bool ViewState::isAxisSelected(int axis) const {
    return std::find(axisSelections.begin(), axisSelections.end(), axis) != axisSelections.end();
}

bool ViewState::isothermAxis() const {
    return principalAxis == kAxisWaterActivity || principalAxis == kAxisWaterPotential;
}

std::unordered_set<std::int64_t> ViewState::hiddenSet(std::string_view key) const {
    auto it = hiddenRids.find(key);
    if (it == hiddenRids.end()) return {};
    return {it->second.begin(), it->second.end()};
}

bool ViewState::setHidden(std::string_view key, std::vector<std::int64_t> rids) {
    auto it = hiddenRids.find(key);
    if (rids.empty()) {
        if (it == hiddenRids.end()) return false;
        hiddenRids.erase(it);
        return true;
    }
    if (it != hiddenRids.end()) {
        if (it->second == rids) return false;
        it->second = std::move(rids);
        return true;
    }
    hiddenRids.emplace(std::string(key), std::move(rids));
    return true;
}

void ViewState::forgetHiddenExcept(const std::vector<std::string>& openKeys) {
    std::erase_if(hiddenRids, [&](const auto& entry) {
        return std::find(openKeys.begin(), openKeys.end(), entry.first) == openKeys.end();
    });
}

std::vector<std::string> chooseDocuments(const std::vector<std::string>& openKeys,
                                         const std::string& currentKey, bool viewMultiple) {
    if (viewMultiple) {
        std::vector<std::string> keys = openKeys;
        std::sort(keys.begin(), keys.end());
        return keys;
    }
    if (std::find(openKeys.begin(), openKeys.end(), currentKey) == openKeys.end()) return {};
    return {currentKey};
}

}  // namespace hyx
