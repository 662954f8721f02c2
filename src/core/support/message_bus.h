// One process-wide publish/subscribe bus, delivered synchronously on the publishing thread.
// Worker threads must not publish into the GUI directly: the wx layer marshals with CallAfter.
#pragma once

#include <algorithm>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "model/value.h"

namespace hyx {

class MessageBus {
public:
    // Data is a list value, e.g. [percent, text] for "publishStatus"; may be null.
    using Handler = std::function<void(const ValuePtr& data)>;
    using Token = unsigned long;

    Token subscribe(const std::string& topic, Handler handler);
    void unsubscribe(Token token);
    void publish(const std::string& topic, const ValuePtr& data = nullptr);

private:
    struct Entry {
        Token token;
        std::string topic;
        Handler handler;
    };
    std::mutex mutex_;
    std::vector<Entry> entries_;
    Token next_ = 1;
};

MessageBus& messageBus();

// Unsubscribes when it goes out of scope.
class Subscription {
public:
    Subscription() = default;
    Subscription(const std::string& topic, MessageBus::Handler handler, MessageBus& bus = messageBus());
    Subscription(Subscription&& other) noexcept;
    Subscription& operator=(Subscription&& other) noexcept;
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription();
    void reset();

private:
    MessageBus* bus_ = nullptr;
    MessageBus::Token token_ = 0;
};

}  // namespace hyx
