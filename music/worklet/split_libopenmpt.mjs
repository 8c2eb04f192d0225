// Takes libopenmpt's WebAssembly out of chiptune3's libopenmpt.worklet.js, where it
// sits as base64 text: the program goes to a .wasm file of its own (a third smaller
// compressed, and compiled by the browser as it downloads), the script keeps the
// rest and takes the compiled program as Module.wasmModule instead.
// Usage: node split_libopenmpt.mjs libopenmpt.worklet.js OUT_SCRIPT OUT_WASM
import fs from 'node:fs';

const [input, outScript, outWasm] = process.argv.slice(2);
const script = fs.readFileSync(input, 'utf8');
const found = [...script.matchAll(/function findWasmBinary\(\)\{return base64Decode\("([A-Za-z0-9+/=]+)"\)\}/g)];
if (found.length !== 1) {
    console.error(`split_libopenmpt: ${input} does not hold exactly one embedded WebAssembly program`);
    process.exit(1);
}
const wasm = Buffer.from(found[0][1], 'base64');
if (wasm.readUInt32BE(0) !== 0x0061736d) {
    console.error(`split_libopenmpt: the embedded program in ${input} is not WebAssembly`);
    process.exit(1);
}
// The build instantiates synchronously; it takes the compiled program as Module.wasmModule.
const instantiate = 'function instantiateSync(file,info){var module;var binary=getBinarySync(file);module=new WebAssembly.Module(binary);';
if (script.split(instantiate).length !== 2) {
    console.error(`split_libopenmpt: ${input} does not instantiate its program as this script knows`);
    process.exit(1);
}
fs.writeFileSync(outWasm, wasm);
fs.writeFileSync(outScript, script
    .replace(found[0][0], 'function findWasmBinary(){return""}')
    .replace(instantiate, 'function instantiateSync(file,info){var module=Module["wasmModule"];'));
