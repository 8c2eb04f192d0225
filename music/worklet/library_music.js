// The player's calls into the page (music_bridge.h), over QuillmoorMusic (music_page.js).
mergeInto(LibraryManager.library, {
    WebMusicOutputOpen: function() { return QuillmoorMusic.worklet ? 1 : 0; },
    WebMusicOutputClose: function() { QuillmoorMusic.closeSound(); },
    WebMusicLoad: function(bytes, size, onDemand) {
        return Asyncify.handleSleep(function(wakeUp) {
            QuillmoorMusic.load(HEAPU8.slice(bytes, bytes + size), onDemand !== 0).then(wakeUp, function() { wakeUp(-1); });
        });
    },
    WebMusicRenderTo: function(frames) { QuillmoorMusic.renderTo(frames); },
    WebMusicHeardFrame: function() { return QuillmoorMusic.heardFrame(); },
    WebMusicSetVolume: function(volume) {
        if (QuillmoorMusic.renderer) QuillmoorMusic.renderer.setVolume(volume);
        QuillmoorMusic.post({type: 'volume', volume: volume});
    },
    WebMusicStop: function() {
        if (QuillmoorMusic.renderer) QuillmoorMusic.renderer.stop();
        QuillmoorMusic.post({type: 'stop'});
    },
});
