// Writes the page's scene table, scene-table.js: where each of the show's scenes
// starts, as the headless program's run on the virtual clock lists them (the refresh
// numbers a seek replays to), and the show's last refresh. The seek bar marks them;
// the scene keys go by them.
// Usage: node make_scene_table.mjs QUILLMOOR_HEADLESS OUTPUT
import {spawnSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const [headless, output] = process.argv.slice(2);
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'quillmoor-scene-table-'));
try {
    const hashes = path.join(work, 'hashes.txt');
    const run = spawnSync(headless, ['--scenes', '--hashes', hashes], {cwd: work, encoding: 'utf8'});
    if (run.status !== 0) throw new Error(`${headless} --scenes failed: ${run.stderr}`);
    const marks = [...run.stderr.matchAll(/^refresh (\d+) \([\d.]+ s\): (.+)$/gm)]
        .map(m => ({name: m[2], refresh: Number(m[1])}));
    const refreshes = fs.readFileSync(hashes, 'utf8').trim().split('\n').length;
    if (marks.length === 0 || refreshes === 0) throw new Error(`${headless} listed no scenes`);
    fs.writeFileSync(output, '// Written by make_scene_table.mjs from the headless program\'s run: do not edit.\n' +
                     `var QuillmoorSceneTable = ${JSON.stringify({marks, lastRefresh: refreshes - 1})};\n`);
} finally {
    fs.rmSync(work, {recursive: true, force: true});
}
