#include "app/command_registry.h"

#include <cctype>
#include <stdexcept>

namespace hyx::app {

void CommandRegistry::add(const std::string& id, Handler handler) {
    if (!handlers_.emplace(id, std::move(handler)).second)
        throw std::logic_error("command registered twice: " + id);
}

bool CommandRegistry::run(const std::string& id) const {
    auto it = handlers_.find(id);
    if (it == handlers_.end()) return false;
    it->second();
    return true;
}

std::vector<std::string> CommandRegistry::ids() const {
    std::vector<std::string> out;
    for (const auto& [id, h] : handlers_) out.push_back(id);
    return out;
}

const std::vector<ToolbarEntry>& toolbarEntries() {
    static const std::vector<ToolbarEntry> entries = {
        {"connect", "connect.png", "controller.ToggleConnection"},
        {"download", "download.png", "maingui.OnDownload"},
        {"export", "report.png", "maingui.OnExport"},
        {"table", "table.png", "maingui.toggleTable"},
        {"wizard", "wand.png", "maingui.OnWizard"},
        {"configure", "calculator.png", "maingui.OnSetupConfigure"},
        {"Stop", "stop.png", "maingui.OnStop"},
    };
    return entries;
}

const ToolbarEntry* toolbarEntry(const std::string& key) {
    auto lower = [](std::string s) {
        for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    for (const auto& e : toolbarEntries())
        if (lower(e.key) == lower(key)) return &e;
    return nullptr;
}

namespace {

void collect(const MenuDecl& d, std::vector<std::string>& out) {
    for (const auto& c : d.subMenuList) {
        if (c.isSpacer) continue;
        if (c.hasSubMenus())
            collect(c, out);
        else
            out.push_back(c.callbackName);
    }
}

}  // namespace

std::vector<std::string> menuCommandIds(const MenuDecl& root) {
    std::vector<std::string> out;
    collect(root, out);
    for (const auto& s : isothermsMenuStatics()) out.push_back(s.handler);
    return out;
}

}  // namespace hyx::app
