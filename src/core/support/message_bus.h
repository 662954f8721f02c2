// One process-wide publish/subscribe bus, delivered synchronously on the publishing thread.
// Topics are typed constants (bus_topics.h): a handler receives the payload type its topic
// names, so publisher and subscriber cannot disagree on the data.
// Worker threads must not publish into the GUI directly: the wx layer marshals with CallAfter.
#pragma once

#include <functional>
#include <mutex>
#include <string_view>
#include <vector>

namespace hyx {

// A topic: its name on the bus and the type of the data it carries.
template <typename T>
struct Topic {
    std::string_view name;
};

// The data of topics that carry none.
struct NoData {};

class MessageBus {
public:
    using Token = unsigned long;

    template <typename T>
    Token subscribe(const Topic<T>& topic, std::function<void(const T&)> handler) {
        return add(topic.name,
                   [h = std::move(handler)](const void* data) { h(*static_cast<const T*>(data)); });
    }
    void unsubscribe(Token token);

    template <typename T>
    void publish(const Topic<T>& topic, const T& data) {
        deliver(topic.name, &data);
    }
    void publish(const Topic<NoData>& topic) { publish(topic, NoData{}); }

private:
    using Erased = std::function<void(const void*)>;
    struct Entry {
        Token token;
        std::string_view topic;
        Erased handler;
    };
    Token add(std::string_view topic, Erased handler);
    void deliver(std::string_view topic, const void* data);

    std::mutex mutex_;
    std::vector<Entry> entries_;
    Token next_ = 1;
};

MessageBus& messageBus();

// Unsubscribes when it goes out of scope.
class Subscription {
public:
    Subscription() = default;
    template <typename T, typename F>
    Subscription(const Topic<T>& topic, F&& handler, MessageBus& bus = messageBus())
        : bus_(&bus),
          token_(bus.subscribe(topic, std::function<void(const T&)>(std::forward<F>(handler)))) {}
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
