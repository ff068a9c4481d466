import QtQuick
import QtWebEngine

// The web components' profile: in memory only, nothing is written to disk.
WebEngineProfile {
    offTheRecord: true
    httpCacheType: WebEngineProfile.MemoryHttpCache
    persistentCookiesPolicy: WebEngineProfile.NoPersistentCookies
    spellCheckEnabled: false
}
