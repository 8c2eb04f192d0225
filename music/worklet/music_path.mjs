// Everything the page asks of libopenmpt, in the order it asks it, over one renderer
// (quillmoor-music.js's MusicRenderer): a file that is no module refused, the show's
// module made ahead and taken by the load, the whole show and past the song's end
// (where it starts again) under the show's volume changes, a seek (a fresh load of
// the same bytes rendered out of hearing up to the target, then heard), Watch again
// (a fresh load played from the start) and a stop. Also the memory the page may
// need in a long visit: the library's heap grown and given back.
// A generator: each block rendered is yielded as {what, left, right, stamps}
// (stamps: framesDone, position, row, pattern per 64-frame chunk), so that two
// builds of the library can be run side by side, block by block; the trimming of
// libopenmpt (trim_libopenmpt.mjs) runs it to see which functions the page needs.
export const ShowSeconds = 160;  // the show is about 135 s; the song starts again at about 137 s
// The mixing rates the trimming plays the path at: the page's own and those a browser's
// audio context commonly runs at, should the page ever mix at the context's rate.
export const ProfileRates = [44100, 48000, 22050, 96000];

export function* pageMusicPath(renderer, moduleBytes) {
    const rate = renderer.rate, lib = renderer.lib;
    const block = (what, frames, volume) => {
        if (volume !== undefined) renderer.setVolume(volume);
        const left = new Float32Array(frames), right = new Float32Array(frames), stamps = [];
        renderer.render(frames, left, right, (done, position, row, pattern) => stamps.push(done, position, row, pattern));
        return {what, left, right, stamps};
    };
    yield {what: 'a file that is no module', channels: renderer.load(new Uint8Array(4096).fill(7))};
    yield {what: 'the module made ahead', channels: renderer.prepare(moduleBytes)};
    yield {what: 'the show\'s load', channels: renderer.load(moduleBytes)};
    // The whole show a second at a time, its volume falling in the closing fade as
    // the show's own volume steps do (64 down to 0).
    for (let second = 0; second < ShowSeconds; ++second) {
        const volume = second < 130 ? 64 : Math.max(0, 64 - (second - 130) * 8);
        yield block(`second ${second}`, rate, volume);
    }
    // A seek to 66.2 s: a fresh module, rendered there out of hearing, then heard.
    yield {what: 'a seek\'s load', channels: renderer.load(moduleBytes)};
    renderer.render(Math.round(66.2 * rate), null, null, () => {});
    yield block('after the seek', 5 * rate, 64);
    // Watch again: a fresh module from the start, then the show's end.
    yield {what: 'Watch again\'s load', channels: renderer.load(moduleBytes)};
    yield block('watched again', 3 * rate, 64);
    renderer.stop();
    yield block('stopped', 128, 64);
    // The heap grown by large blocks and given back, as a long visit's loads may need.
    const blocks = [1 << 20, 8 << 20, 32 << 20].map(size => lib._malloc(size));
    for (const at of blocks.reverse()) lib._free(at);
    yield {what: 'the heap grown and given back', channels: blocks.every(at => at !== 0) ? 0 : -1};
    yield {what: 'a load after it', channels: renderer.load(moduleBytes)};
    yield block('played after it', rate, 64);
}
