#pragma once

// Who may start the host: the browser passes the caller's origin as an argument, and the host
// serves only the Sarvel extension.

#include <string>
#include <string_view>
#include <vector>

namespace BrowserHost {

// The id an unpacked copy of the extension gets from the public key in its manifest.
inline constexpr std::string_view kUnpackedExtensionId = "blfoobkibfmcmcmfjenpjjebjmbglegd";
// The add-on id of the Firefox copy (its manifest's gecko id).
inline constexpr std::string_view kGeckoId = "browser-bridge@sarvel.app";
// The name the browsers know the host by (the "name" of its host manifests).
inline constexpr std::string_view kHostName = "app.sarvel.browser_host";

// An extension id as Chromium writes it: 32 letters from a to p.
inline bool isExtensionId(std::string_view id)
{
    if (id.size() != 32)
        return false;
    for (char c : id) {
        if (c < 'a' || c > 'p')
            return false;
    }
    return true;
}

// True when the arguments after the program name name our extension: Chromium-based browsers
// pass "chrome-extension://<id>/" first; Firefox passes the host manifest's path and then the
// add-on id. `ids` are the Chromium ids we answer to.
inline bool originAllowed(const std::vector<std::string> &args, const std::vector<std::string> &ids)
{
    if (!args.empty()) {
        const std::string_view first = args.front();
        constexpr std::string_view scheme = "chrome-extension://";
        if (first.size() == scheme.size() + 33 && first.substr(0, scheme.size()) == scheme && first.back() == '/') {
            const std::string_view id = first.substr(scheme.size(), 32);
            for (const std::string &allowed : ids) {
                if (isExtensionId(allowed) && id == allowed)
                    return true;
            }
        }
    }
    return args.size() >= 2 && args.at(1) == kGeckoId;
}

// The ids in the text of an "extension-ids" file: one per line; lines that are no id are skipped.
inline std::vector<std::string> idsFromText(std::string_view text)
{
    std::vector<std::string> ids;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.remove_suffix(1);
        if (isExtensionId(line))
            ids.emplace_back(line);
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return ids;
}

// The browser's name in the hello: the name of the link the host was started through
// ("chromium", "google-chrome", "firefox-esr"); empty when that name is unfit to pass on.
inline std::string desktopIdFromProgram(std::string_view program)
{
    const std::size_t slash = program.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? program : program.substr(slash + 1);
    if (name.empty() || name.size() > 64 || name.front() == '.')
        return {};
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
            c == '-';
        if (!ok)
            return {};
    }
    return std::string(name);
}

} // namespace BrowserHost
