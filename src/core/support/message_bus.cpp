/*
 * Keeps the handlers in one list behind a mutex and calls those of a topic in the order they were
 * added. The mutex is released while a handler runs, so a handler may use the bus itself without
 * deadlock. A Subscription holds one token and gives it back in reset().
 */
#include "support/message_bus.h"

#include <algorithm>

namespace hyx {

MessageBus::Token MessageBus::add(std::string_view topic, Erased handler) {
    std::lock_guard lock(mutex_);
    Token t = next_++;
    entries_.push_back({t, topic, std::move(handler)});
    return t;
}

void MessageBus::unsubscribe(Token token) {
    std::lock_guard lock(mutex_);
    std::erase_if(entries_, [token](const Entry& e) { return e.token == token; });
}

void MessageBus::deliver(std::string_view topic, const void* data) {
    // Handlers may subscribe or unsubscribe while being called: deliver from a snapshot.
    std::vector<Entry> targets;
    {
        std::lock_guard lock(mutex_);
        for (const auto& e : entries_)
            if (e.topic == topic) targets.push_back(e);
    }
    for (const auto& e : targets) {
        // Looked up again before each call, so a handler that an earlier one has just unsubscribed
        // is skipped. A handler added meanwhile is not in the snapshot.
        bool live;
        {
            std::lock_guard lock(mutex_);
            live = std::any_of(entries_.begin(), entries_.end(),
                               [&](const Entry& x) { return x.token == e.token; });
        }
        if (live) e.handler(data);
    }
}

MessageBus& messageBus() {
    static MessageBus bus;
    return bus;
}

Subscription::Subscription(Subscription&& other) noexcept : bus_(other.bus_), token_(other.token_) {
    // A null bus marks the moved-from object as empty, so its destructor does nothing.
    other.bus_ = nullptr;
}

Subscription& Subscription::operator=(Subscription&& other) noexcept {
    if (this != &other) {
        reset();
        bus_ = other.bus_;
        token_ = other.token_;
        other.bus_ = nullptr;
    }
    return *this;
}

Subscription::~Subscription() {
    reset();
}

void Subscription::reset() {
    if (bus_) bus_->unsubscribe(token_);
    bus_ = nullptr;
}

}  // namespace hyx
