pragma Singleton
import QtQuick
import QtWebEngine

// One in-memory profile for every web component: nothing is written to disk.
WebEngineProfile {
    offTheRecord: true
    httpCacheType: WebEngineProfile.MemoryHttpCache
    persistentCookiesPolicy: WebEngineProfile.NoPersistentCookies
    spellCheckEnabled: false
}
