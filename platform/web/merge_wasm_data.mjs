// Merges the data segments of a WebAssembly program in place (wasm_data.mjs).
// Usage: node merge_wasm_data.mjs PROGRAM.wasm
import fs from 'node:fs';

import {mergeDataSegments} from './wasm_data.mjs';

const [file] = process.argv.slice(2);
fs.writeFileSync(file, mergeDataSegments(fs.readFileSync(file)));
