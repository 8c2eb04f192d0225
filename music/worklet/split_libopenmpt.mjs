// Takes libopenmpt's WebAssembly out of chiptune3's libopenmpt.worklet.js, where it
// sits as base64 text: the program goes to a .wasm file of its own (a third smaller
// compressed, and compiled by the browser as it downloads), the script keeps the
// rest and takes the compiled program as Module.wasmModule instead.
// On the way the library loses what the page never calls: chiptune3 exports the
// whole C and C++ interfaces of libopenmpt; only the functions quillmoor-music.js
// names are kept (with what the script's own runtime uses), the others' entries
// leave the script, and Binaryen's optimizer (wasm-opt, for size) drops the code
// only they reached. The program's data is merged into few segments (wasm_data.mjs).
// Usage: node split_libopenmpt.mjs libopenmpt.worklet.js quillmoor-music.js OUT_SCRIPT OUT_WASM WASM_OPT
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import {mergeDataSegments, readU, withSectionRewritten, writeU} from '../../platform/web/wasm_data.mjs';

const [input, musicScript, outScript, outWasm, wasmOpt] = process.argv.slice(2);
const fail = message => {
    console.error(`split_libopenmpt: ${message}`);
    process.exit(1);
};
let script = fs.readFileSync(input, 'utf8');
const found = [...script.matchAll(/function findWasmBinary\(\)\{return base64Decode\("([A-Za-z0-9+/=]+)"\)\}/g)];
if (found.length !== 1) fail(`${input} does not hold exactly one embedded WebAssembly program`);
const wasm = Buffer.from(found[0][1], 'base64');
if (wasm.readUInt32BE(0) !== 0x0061736d) fail(`the embedded program in ${input} is not WebAssembly`);
// The build instantiates synchronously; it takes the compiled program as Module.wasmModule.
const instantiate = 'function instantiateSync(file,info){var module;var binary=getBinarySync(file);module=new WebAssembly.Module(binary);';
if (script.split(instantiate).length !== 2) fail(`${input} does not instantiate its program as this script knows`);
script = script
    .replace(found[0][0], 'function findWasmBinary(){return""}')
    .replace(instantiate, 'function instantiateSync(file,info){var module=Module["wasmModule"];');

// The library's functions the player calls (lib._openmpt_..., lib._malloc, lib._free).
const used = new Set(fs.readFileSync(musicScript, 'utf8').match(/(?<=\blib\.)_[A-Za-z_0-9]+/g) || []);
if (!used.has('_openmpt_module_read_interleaved_stereo')) fail(`${musicScript} calls no libopenmpt function this script knows`);
// Each of the interfaces' functions is handed out as `var NAME=Module["NAME"]=wasmExports["EXPORT"];`;
// one that the script names nowhere else, and the player does not call, goes.
const dropped = new Set();
const mentions = name => script.match(new RegExp(`(?<![\\w$])${name.replace(/\$/g, '\\$')}(?![\\w$])`, 'g')).length;
script = script.replace(/var ([\w$]+)=Module\["([\w$]+)"\]=wasmExports\["([\w$]+)"\];/g, (all, name, key, exported) => {
    if (name !== key || used.has(name) || mentions(name) !== 2) return all;
    dropped.add(exported);
    return '';
});
const missing = [...used].filter(name => !script.includes(`Module["${name}"]=wasmExports`));
if (missing.length) fail(`${input} does not export ${missing.join(', ')}`);

// The program without those exports, then optimized for size.
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'split-libopenmpt-'));
try {
    fs.writeFileSync(path.join(work, 'in.wasm'), withoutExports(wasm, dropped));
    // The features chiptune3's build uses, and no others (browsers without them must still run it).
    const features = ['--enable-sign-ext', '--enable-mutable-globals', '--enable-bulk-memory', '--enable-nontrapping-float-to-int'];
    execFileSync(wasmOpt, ['-Oz', ...features, path.join(work, 'in.wasm'), '-o', path.join(work, 'out.wasm')], {stdio: 'inherit'});
    fs.writeFileSync(outWasm, mergeDataSegments(fs.readFileSync(path.join(work, 'out.wasm'))));
} finally {
    fs.rmSync(work, {recursive: true, force: true});
}
fs.writeFileSync(outScript, script);

// `bytes` with the exports named in `names` taken out of its export section.
function withoutExports(bytes, names) {
    return withSectionRewritten(bytes, 7, body => {
        let [count, k] = readU(bytes, body);
        const kept = [];
        for (let i = 0; i < count; ++i) {
            const start = k;
            const [length, nameAt] = readU(bytes, k);
            const name = bytes.subarray(nameAt, nameAt + length).toString();
            [, k] = readU(bytes, nameAt + length + 1);  // the kind's byte, then the index
            if (!names.has(name)) kept.push(bytes.subarray(start, k));
        }
        return Buffer.concat([writeU(kept.length), ...kept]);
    });
}
