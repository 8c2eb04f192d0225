// The back end's calls into the page (page_bridge.h), over QuillmoorPage (quillmoor-page.js).
mergeInto(LibraryManager.library, {
    WebSleepMs: function(ms) {
        return Asyncify.handleSleep(function(wakeUp) { QuillmoorPage.sleep(ms, wakeUp); });
    },
    WebHalt: function() {
        return Asyncify.handleSleep(function() {});
    },
    WebHoldPaused: function() {
        return Asyncify.handleSleep(function() { QuillmoorPage.heldPaused(); });
    },
    WebNowMs: function() { return performance.now(); },
    WebGraphicsMode: function(on) { QuillmoorPage.graphicsMode(on !== 0); },
    WebConsoleLine: function(text) { QuillmoorPage.consoleLine(UTF8ToString(text)); },
    WebWarn: function(text) { QuillmoorPage.warn(UTF8ToString(text)); },
    WebShowEnded: function(status) { QuillmoorPage.ended(status); },
    WebWallCentiseconds: function() { return Math.floor(Date.now() / 10) % 4294967296; },
    WebSceneStarted: function(name, refresh, lost, retracesSeen) {
        QuillmoorPage.sceneStarted(UTF8ToString(name), refresh, lost, retracesSeen);
    },
    WebRefreshSampled: function(number, lateMs, changed, retracesSeen) {
        QuillmoorPage.refreshSampled(number, lateMs, changed !== 0, retracesSeen);
    },
    WebPictureChanged: function() { QuillmoorPage.pictureChanged(); },
    WebTestRefused: function(reason) { QuillmoorPage.refused(UTF8ToString(reason)); },
    WebTestRefreshHash: function(number, hash) { QuillmoorPage.test.hashes[number] = UTF8ToString(hash); },
});
