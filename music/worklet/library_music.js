// The player's calls into the page (music_bridge.h), over QuillmoorMusic (music_page.js).
mergeInto(LibraryManager.library, {
    WebMusicOutputOpen: function() { return QuillmoorMusic.worklet ? 1 : 0; },
    WebMusicOutputClose: function() { QuillmoorMusic.closeSound(); },
    WebMusicLoad: function(bytes, size, onDemand) {
        return Asyncify.handleSleep(function(wakeUp) {
            // A seek that starts the program afresh meanwhile leaves this run's wake unanswered.
            var run = QuillmoorPage.runs;
            var wake = function(channels) { if (QuillmoorPage.runs === run) wakeUp(channels); };
            QuillmoorMusic.load(HEAPU8.slice(bytes, bytes + size), onDemand !== 0).then(wake, function() { wake(-1); });
        });
    },
    WebMusicCueWorklet: function(bytes, size, frames) { QuillmoorMusic.cue(HEAPU8.slice(bytes, bytes + size), frames); },
    WebMusicRenderTo: function(frames) { return QuillmoorMusic.renderTo(frames); },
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
