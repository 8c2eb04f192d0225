// The page's libopenmpt, cut to the functions the page's music runs, against the
// whole library it was cut from: everything the page asks of it (music_path.mjs: the
// whole show and past the song's end, the volume steps, a seek, Watch again, a stop,
// the heap grown) gives the same channel counts, the same samples, sample by sample,
// and the same position stamps, at the page's own mixing rate, at the rates a
// browser's audio context commonly runs at, and at rates the trimming never played.
// Usage: node libopenmpt_trim_test.mjs --page DIR --full FULL_WASM --module assets/quillmoor.s3m
import fs from 'node:fs';
import path from 'node:path';

import {importMusicScript} from '../../music/worklet/music_script.mjs';
import {pageMusicPath, ProfileRates} from '../../music/worklet/music_path.mjs';

const options = {};
for (let i = 2; i < process.argv.length; i += 2) options[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
const {createRenderer, MixingRate} = await importMusicScript(path.join(options.page, 'quillmoor-music.js'),
                                                               path.join(options.page, 'libopenmpt.worklet.js'));
const trimmedBytes = fs.readFileSync(path.join(options.page, 'libopenmpt.wasm'));
const fullBytes = fs.readFileSync(options.full);
const trimmed = await WebAssembly.compile(trimmedBytes), full = await WebAssembly.compile(fullBytes);
const moduleBytes = new Uint8Array(fs.readFileSync(options.module));

let passed = 0, failed = 0;
function check(ok, what, detail = '') {
    if (ok) passed++; else failed++;
    console.log(`${ok ? 'ok' : 'FAIL'} - ${what}${detail ? ': ' + detail : ''}`);
}
check(trimmedBytes.length * 2 < fullBytes.length, 'the page\'s libopenmpt is less than half the whole library',
      `${trimmedBytes.length} of ${fullBytes.length} bytes`);

// The first step at which the two differ (or one fails), or '' when none does.
const sameFloats = (a, b) => a.length === b.length && a.every((s, i) => Object.is(s, b[i]));
async function firstDifference(rate) {
    const wanted = pageMusicPath(await createRenderer(full, rate), moduleBytes);
    let got;
    try {
        got = pageMusicPath(await createRenderer(trimmed, rate), moduleBytes);
    } catch (error) {
        return `the trimmed library does not start: ${error}`;
    }
    let loud = false;
    for (let steps = 0; ; ++steps) {
        const a = wanted.next();
        let b;
        try {
            b = got.next();
        } catch (error) {
            return `${a.done ? 'past the end' : a.value.what}: the trimmed library failed: ${error}`;
        }
        if (a.done || b.done) return a.done !== b.done ? 'a different number of steps' : loud ? '' : 'no music was played';
        const x = a.value, y = b.value;
        if (x.what !== y.what) return `step ${steps}: ${x.what} against ${y.what}`;
        if (x.channels !== y.channels) return `${x.what}: ${y.channels} channels, not ${x.channels}`;
        if (!x.left) continue;
        if (!sameFloats(x.left, y.left) || !sameFloats(x.right, y.right)) {
            const i = x.left.findIndex((s, k) => !Object.is(s, y.left[k]) || !Object.is(x.right[k], y.right[k]));
            return `${x.what}: frame ${i} differs (${x.left[i]}, ${x.right[i]} against ${y.left[i]}, ${y.right[i]})`;
        }
        if (x.stamps.join() !== y.stamps.join()) return `${x.what}: the position stamps differ`;
        loud ||= x.left.some(s => s !== 0);
    }
}

// The page's rate, the common context rates, and three the trimming never played.
for (const rate of [MixingRate, 48000, 96000, 22050, 8000, 37800, 192000]) {
    const difference = await firstDifference(rate);
    const played = ProfileRates.includes(rate) ? 'played by the trimming' : 'never played by the trimming';
    check(difference === '', `at ${rate} Hz (${played}) the whole path sounds and moves the same through both`, difference);
}

console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
