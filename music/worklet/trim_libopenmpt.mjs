// libopenmpt for the page cut to the code the page's music runs. Most of the library
// is its loaders of every other module format and the MP3, Vorbis and zip decoders,
// reached only through its own tables of formats, so no optimizer can tell them
// unused; the page plays only the show's module, always the same bytes. So the
// program is run once here over everything the page asks of it (music_path.mjs: the
// whole show and past the song's end, its seeks and loads, at several mixing rates),
// instrumented by Binaryen's wasm-split to mark each function that runs; every
// function that did not run becomes a single `unreachable` (a call to one traps
// at once, and the page reports a music error and plays on silently), and wasm-opt
// drops the code only those reached.
// Usage: node trim_libopenmpt.mjs FULL_WASM LIBOPENMPT_SCRIPT MUSIC_SCRIPT MODULE WASM_SPLIT WASM_OPT OUT_WASM
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import {mergeDataSegments, readU, withSectionRewritten, writeU} from '../../platform/web/wasm_data.mjs';
import {importMusicScript} from './music_script.mjs';
import {pageMusicPath, ProfileRates} from './music_path.mjs';

const [fullWasm, libopenmptScript, musicScript, moduleFile, wasmSplit, wasmOpt, outWasm] = process.argv.slice(2);
const fail = message => {
    console.error(`trim_libopenmpt: ${message}`);
    process.exit(1);
};
// The features chiptune3's build uses, and no others (browsers without them must still run it).
const features = ['--enable-sign-ext', '--enable-mutable-globals', '--enable-bulk-memory', '--enable-nontrapping-float-to-int'];
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'trim-libopenmpt-'));
try {
    const instrumented = path.join(work, 'instrumented.wasm');
    execFileSync(wasmSplit, ['--instrument', ...features, fullWasm, '-o', instrumented], {stdio: 'inherit'});
    const ran = await functionsThatRun(fs.readFileSync(instrumented));
    const stubbed = path.join(work, 'stubbed.wasm'), trimmed = path.join(work, 'trimmed.wasm');
    const {count, kept} = withUnrunBodiesUnreachable(fs.readFileSync(fullWasm), ran, stubbed);
    execFileSync(wasmOpt, ['-Oz', ...features, stubbed, '-o', trimmed], {stdio: 'inherit'});
    fs.writeFileSync(outWasm, mergeDataSegments(fs.readFileSync(trimmed)));
    console.log(`trim_libopenmpt: kept ${kept} of libopenmpt's ${count} functions, the ones the page's music runs`);
} finally {
    fs.rmSync(work, {recursive: true, force: true});
}

// Which of the program's own functions (by their place in its code section) ran
// while the instrumented program played the page's music path at each profiling
// rate: wasm-split's profile is the program's 8-byte hash, then for each function
// the 32-bit moment of its first call, 0 for one never called.
async function functionsThatRun(instrumentedBytes) {
    const {createRenderer} = await importMusicScript(musicScript, libopenmptScript);
    const program = await WebAssembly.compile(instrumentedBytes);
    const moduleBytes = new Uint8Array(fs.readFileSync(moduleFile));
    // The script makes its instance with `new WebAssembly.Instance`; the profile is written through the instance's export.
    // libopenmpt's own messages (the refusal of the file that is no module) stay out of the build's output.
    let instance = null;
    const Instance = WebAssembly.Instance, error = console.error;
    WebAssembly.Instance = class extends Instance {
        constructor(...args) {
            super(...args);
            instance = this;
        }
    };
    console.error = () => {};
    let renderer;
    try {
        renderer = await createRenderer(program);
    } finally {
        WebAssembly.Instance = Instance;
        console.error = error;
    }
    if (!instance || !instance.exports.__write_profile) fail('the instrumented program was not made as this script knows');
    for (const rate of ProfileRates) {
        renderer.rate = rate;
        let rendered = 0;
        for (const step of pageMusicPath(renderer, moduleBytes)) rendered += step.left ? step.left.length : 0;
        if (rendered === 0) fail(`nothing was rendered at ${rate} Hz`);
    }
    const size = 16 << 20, at = renderer.lib._malloc(size);
    const written = instance.exports.__write_profile(at, size);
    const profile = Buffer.from(renderer.lib.HEAPU8.slice(at, at + written));
    const ran = [];
    for (let k = 8; k + 4 <= profile.length; k += 4) ran.push(profile.readUInt32LE(k) !== 0);
    return ran;
}

// `bytes` with the body of each function that did not run (ran[i] false) replaced by
// `unreachable`, written to `out`; the counts of functions and of bodies kept.
function withUnrunBodiesUnreachable(bytes, ran, out) {
    let count = -1, kept = 0;
    const stubbed = withSectionRewritten(bytes, 10, body => {
        let k;
        [count, k] = readU(bytes, body);
        if (count !== ran.length) fail(`the profile has ${ran.length} functions, the program ${count}`);
        const bodies = [writeU(count)];
        for (let i = 0; i < count; ++i) {
            const [length, start] = readU(bytes, k);
            // No locals, `unreachable`, `end`.
            bodies.push(ran[i] ? bytes.subarray(k, start + length) : Buffer.from([3, 0, 0x00, 0x0b]));
            if (ran[i]) ++kept;
            k = start + length;
        }
        return Buffer.concat(bodies);
    });
    if (count < 0) fail('the program has no code');
    fs.writeFileSync(out, stubbed);
    return {count, kept};
}
