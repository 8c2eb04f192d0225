// quillmoor-music.js in Node.js, beside the libopenmpt.worklet.js it imports: both
// copied into a directory that tells Node.js they are ES modules (as browsers know
// from how the page loads them), removed again when the process ends.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {pathToFileURL} from 'node:url';

export async function importMusicScript(musicScript, libopenmptScript) {
    const modules = fs.mkdtempSync(path.join(os.tmpdir(), 'quillmoor-music-'));
    process.on('exit', () => fs.rmSync(modules, {recursive: true, force: true}));
    fs.copyFileSync(musicScript, path.join(modules, 'quillmoor-music.js'));
    fs.copyFileSync(libopenmptScript, path.join(modules, 'libopenmpt.worklet.js'));
    fs.writeFileSync(path.join(modules, 'package.json'), '{"type": "module"}\n');
    return import(pathToFileURL(path.join(modules, 'quillmoor-music.js')));
}
