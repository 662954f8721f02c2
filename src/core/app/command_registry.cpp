#include "app/command_registry.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <stdexcept>

#include "app/menu_tree.h"

namespace hyx::app {

namespace {

std::string lowered(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

const std::vector<const std::vector<Command>*>& allCommandLists() {
    static const std::vector<const std::vector<Command>*> lists = {
        &documentCommands(), &viewCommands(),    &instrumentCommands(), &chartCommands(),
        &wizardCommands(),   &exportCommands(),  &toolCommands(),       &isothermCompareCommands(),
        &onlineCommands(),   &catalogCommands(),
    };
    return lists;
}

}  // namespace

ToolLook Command::toolLook(const CommandState& s) const {
    if (!tool) return {};
    if (tool->look) return tool->look(s);
    std::string label = tool->key;
    if (!label.empty())
        label[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(label[0])));
    return {label, tool->image};
}

CommandRegistry::CommandRegistry() {
    for (const auto* list : allCommandLists()) {
        for (const Command& c : *list) {
            const auto i = static_cast<std::size_t>(c.id);
            if (i >= byId_.size())
                throw std::logic_error(std::string("command id out of range: ") + c.name);
            if (byId_[i]) throw std::logic_error(std::string("command declared twice: ") + c.name);
            if (!c.handler)
                throw std::logic_error(std::string("command without a handler: ") + c.name);
            byId_[i] = &c;
            all_.push_back(&c);
        }
    }
    for (std::size_t i = 0; i < byId_.size(); ++i)
        if (!byId_[i])
            throw std::logic_error("command id " + std::to_string(i) + " is not declared");
    for (CommandId id : toolbarLayout()) {
        const Command& c = get(id);
        if (!c.tool)
            throw std::logic_error(std::string("tool-bar command without a slot: ") + c.name);
        toolbar_.push_back(&c);
    }
}

const Command* CommandRegistry::toolCommand(const std::string& key) const {
    for (const Command* c : toolbar_)
        if (lowered(c->tool->key) == lowered(key)) return c;
    return nullptr;
}

std::vector<const Command*> CommandRegistry::windowKeys() const {
    const std::vector<CommandId> placed = menuCommandIds();
    std::vector<const Command*> out;
    for (const Command* c : all_)
        if (*c->shortcut && std::find(placed.begin(), placed.end(), c->id) == placed.end())
            out.push_back(c);
    return out;
}

const CommandRegistry& commandRegistry() {
    static const CommandRegistry registry;
    return registry;
}

}  // namespace hyx::app
