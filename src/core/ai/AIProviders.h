#pragma once

#include <QLatin1String>
#include <QString>
#include <array>
#include <cstddef>
#include <memory>
#include <optional>

class AIKeyStore;
class AIProvider;
class AITransport;
class Clock;
class Preferences;

// The AI services a student's key can belong to, one description each. A new service is a value
// of `Provider`, its row in AIProviders.cpp and its AIProvider class.
namespace AIProviders {

enum class Provider { Claude, OpenAI, Gemini };
inline constexpr std::size_t count = 3;

// What a provider is built with.
struct Services
{
    const AITransport *transport = nullptr;
    const AIKeyStore *keys = nullptr;
    Preferences *prefs = nullptr;
    Clock *clock = nullptr;
};

// How a key is recognised as a provider's. A key's shape: at least 20 characters, no white space.
enum class KeyForm {
    Prefix,         // it starts with the prefix, whatever follows
    PrefixAndShape, // it starts with the prefix and has a key's shape
    Shape,          // it has a key's shape
};

struct Description
{
    Provider provider;
    QLatin1String name;     // in texts: "ChatGPT"
    QLatin1String rawValue; // as stored: "openAI"
    QLatin1String keyPrefix;
    KeyForm keyForm;
    // The name of the service's address (an override is read by it) and its own https address.
    QLatin1String host;
    QLatin1String fallbackURL;
    // The key card's line after the name: the model, or how one is chosen.
    QLatin1String modelLabel;
    std::unique_ptr<AIProvider> (*make)(const Services &services);
};

// By the value of `Provider`, which is also the order in which a key is tried: a longer
// prefix before a shorter one it starts with, a provider known by shape alone last.
const std::array<Description, count> &all();
const Description &of(Provider p);
std::optional<Provider> fromRawValue(const QString &raw);
// The provider a key belongs to, from its form alone; no trimming.
std::optional<Provider> detect(const QString &key);

} // namespace AIProviders
