// The page's music rules (quillmoor-music.js over the browser's libopenmpt), in
// Node.js: the module loads with its 4 channels and a foreign file is refused; the
// mixer's tick is 829 samples, so every row of positions 0..16 starts on the frame
// the desktop player starts it on, as the stamps of 64-frame chunks tell; the song
// never ends; the volume scales the 16-bit samples as the desktop player does, and
// two renders give the same samples; a module made ahead of its load plays as one
// loaded afresh, and is taken only by a load of the same bytes; a fault of libopenmpt
// in the audio worklet is told to the page once, and silence follows.
// Usage: node music_renderer_test.mjs --page DIR --module assets/quillmoor.s3m
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {pathToFileURL} from 'node:url';

import {importMusicScript} from '../../music/worklet/music_script.mjs';

const options = {};
for (let i = 2; i < process.argv.length; i += 2) options[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
// The page's two scripts (libopenmpt's program beside them), in a directory that tells Node.js they are ES modules (as
// browsers know from how the page loads them).
const modules = fs.mkdtempSync(path.join(os.tmpdir(), 'quillmoor-music-test-'));
for (const name of ['quillmoor-music.js', 'libopenmpt.worklet.js']) fs.copyFileSync(path.join(options.page, name), path.join(modules, name));
fs.writeFileSync(path.join(modules, 'package.json'), '{"type": "module"}\n');
process.on('exit', () => fs.rmSync(modules, {recursive: true, force: true}));
const music = await import(pathToFileURL(path.join(modules, 'quillmoor-music.js')));
const {MixingRate} = music;
const program = await WebAssembly.compile(fs.readFileSync(path.join(options.page, 'libopenmpt.wasm')));
const createRenderer = () => music.createRenderer(program);
const moduleBytes = new Uint8Array(fs.readFileSync(options.module));

let passed = 0, failed = 0;
function check(ok, what, detail = '') {
    if (ok) passed++; else failed++;
    console.log(`${ok ? 'ok' : 'FAIL'} - ${what}${detail ? ': ' + detail : ''}`);
}

const FramesPerRow = 3 * 829;  // speed 3, the 829-sample tick

async function loaded(volume = 64) {
    const renderer = await createRenderer();
    const channels = renderer.load(moduleBytes);
    renderer.setVolume(volume);
    return {renderer, channels};
}

const {renderer, channels} = await loaded();
check(channels === 4, 'the module loads with its 4 channels', `${channels}`);
const foreign = await createRenderer();
check(foreign.load(new Uint8Array(4096).fill(7)) === -1, 'a file that is no module is refused');

// The chunk end at which each row of positions 0..16 is first stamped.
const firstStamp = new Map();
let framesDone = 0;
renderer.render(17 * 64 * FramesPerRow + 64, null, null, (done, position, row) => {
    const key = position * 64 + row;
    if (!firstStamp.has(key)) firstStamp.set(key, done);
    framesDone = done;
});
const wrongRows = [];
for (let k = 1; k < 17 * 64; ++k) {
    // Row k starts after k rows of frames; the chunk holding its first frame stamps it.
    const expected = Math.ceil((k * FramesPerRow + 1) / 64) * 64;
    if (firstStamp.get(k) !== expected) wrongRows.push(`row ${k}: ${firstStamp.get(k)} not ${expected}`);
}
check(wrongRows.length === 0, 'every row of positions 0..16 starts on the 829-sample tick', wrongRows.slice(0, 5).join('; '));
check(framesDone === 17 * 64 * FramesPerRow + 64, 'the stamps count the frames rendered', `${framesDone}`);

// Past the end of the song (about 137 s) the music goes on.
const left = new Float32Array(MixingRate), right = new Float32Array(MixingRate);
renderer.render(149 * MixingRate - framesDone, null, null, () => {});
let lastPosition = -1;
renderer.render(MixingRate, left, right, (done, position) => { lastPosition = position; });
const loud = left.some(s => s !== 0);
check(loud && lastPosition >= 0, 'the song never ends: music 150 s in', `position ${lastPosition}, sound ${loud}`);

// Volume 32 halves each 16-bit sample, truncated toward zero; the same render twice is identical.
const full = await loaded(64), again = await loaded(64), half = await loaded(32);
const n = 5 * MixingRate;
const blocks = [full, again, half].map(({renderer}) => {
    const l = new Float32Array(n), r = new Float32Array(n);
    renderer.render(n, l, r, () => {});
    return l;
});
const same = blocks[0].every((s, i) => s === blocks[1][i]);
check(same && blocks[0].some(s => s !== 0), 'two renders of the module give the same samples (no dither)');
const halved = blocks[0].every((s, i) => blocks[2][i] === Math.trunc(Math.round(s * 32768) * 32 / 64) / 32768);
check(halved, 'volume 32 of 64 halves every 16-bit sample as the desktop player does');

// A module made ahead (the page does so while its title card is up) against one loaded
// afresh: the same samples and stamps for the same bytes; other bytes (here the
// module's initial speed, 4 instead of 3) are loaded afresh, not taken from the one made ahead.
const rendered = renderer => {
    const l = new Float32Array(n), r = new Float32Array(n), stamps = [];
    renderer.render(n, l, r, (done, position, row) => stamps.push(done, position, row));
    return {l, r, stamps};
};
const freshlyLoaded = async bytes => {
    const renderer = await createRenderer();
    renderer.load(bytes);
    return rendered(renderer);
};
const other = moduleBytes.slice();
other[0x31] = 4;
const fresh = await freshlyLoaded(moduleBytes), freshOther = await freshlyLoaded(other);
const sameRender = (a, b) => a.l.every((s, i) => s === b.l[i]) && a.r.every((s, i) => s === b.r[i]) &&
                             JSON.stringify(a.stamps) === JSON.stringify(b.stamps);
for (const [what, bytes, wanted] of [['the same bytes', moduleBytes, fresh], ['other bytes', other, freshOther]]) {
    const ahead = await createRenderer();
    const made = ahead.prepare(moduleBytes);
    const channels = ahead.load(bytes);
    const same = sameRender(rendered(ahead), wanted);
    check(made === 4 && channels === 4 && same && !sameRender(fresh, freshOther),
          `a module made ahead, then a load of ${what}: plays exactly as those bytes loaded afresh`,
          `made ${made}, loaded ${channels}, same samples and stamps ${same}`);
}

// The audio worklet when libopenmpt fails in the middle of the music (a trap, as a call
// into code the page's build of it leaves out gives): the page is told once, the
// output is silence from that quantum on, and the library is never called again.
globalThis.AudioWorkletProcessor = class {
    constructor() { this.port = {posted: [], postMessage(message) { this.posted.push(message); }}; }
};
let Processor = null;
globalThis.registerProcessor = (name, processor) => { Processor = processor; };
globalThis.currentFrame = 0;
await importMusicScript(path.join(options.page, 'quillmoor-music.js'), path.join(options.page, 'libopenmpt.worklet.js'));
const worklet = new Processor({processorOptions: {program}});
while (!worklet.port.posted.some(m => m.type === 'ready')) await new Promise(resolve => setTimeout(resolve, 1));
worklet.take({type: 'load', bytes: moduleBytes.slice()});
worklet.take({type: 'play'});
// The browser hands each quantum zeroed buffers; the failing one is filled here to see it cleared.
const quantum = (fill = 0) => [[new Float32Array(128).fill(fill), new Float32Array(128).fill(fill)]];
let sounded = false;
for (let i = 0; i < 400; ++i, currentFrame += 128) {
    const out = quantum();
    worklet.process([], out);
    sounded ||= out[0].some(s => s !== 0);
}
const lib = worklet.renderer.lib;
let calls = 0;
lib._openmpt_module_read_interleaved_stereo = () => {
    ++calls;
    throw new WebAssembly.RuntimeError('unreachable');
};
const outputs = [quantum(0.5), quantum(), quantum()];
const going = outputs.map(out => worklet.process([], out));
worklet.take({type: 'load', bytes: moduleBytes.slice()});
const errors = worklet.port.posted.filter(m => m.type === 'error');
check(sounded && going.every(Boolean) && calls === 1 && errors.length === 1 && errors[0].message === 'unreachable' &&
      outputs.every(out => out[0].every(channel => channel.every(s => s === 0))) && worklet.port.posted.at(-1).type === 'error',
      'a libopenmpt fault in the worklet is told once, then silence, and the library is not called again',
      `sounded ${sounded}, going ${going}, ${calls} calls, errors ${JSON.stringify(errors)}, last message ${worklet.port.posted.at(-1).type}, silent ${outputs.map(out => out[0].every(channel => channel.every(s => s === 0)))}`);

console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
