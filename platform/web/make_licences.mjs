// Writes the page's licences.html: the project's licence and, in full, the licence
// of each third-party library the page carries.
// Usage: node make_licences.mjs OUTPUT PROJECT_LICENSE CHIPTUNE3_LICENSE LICENCES_DIR
import fs from 'node:fs';
import path from 'node:path';

const [output, projectLicense, chiptune3License, dir] = process.argv.slice(2);
const escape = text => text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
// The page's libopenmpt.wasm keeps only the functions the show's music runs, so of
// these libraries little or nothing may be left; their licences stay all the same.
const CompiledIn = 'Compiled into chiptune3\'s libopenmpt (libopenmpt.wasm, of which the page keeps only what its music runs).';
const sections = [
    ['Quillmoor', 'The show: its code, pictures, palettes, font and music.', projectLicense],
    ['libopenmpt', 'Plays the music (the OpenMPT project).', path.join(dir, 'libopenmpt.txt')],
    ['chiptune3', 'libopenmpt compiled to WebAssembly for an audio worklet (libopenmpt.worklet.js).', chiptune3License],
    ['miniz', CompiledIn, path.join(dir, 'miniz.txt')],
    ['minimp3', CompiledIn, path.join(dir, 'minimp3.txt')],
    ['stb_vorbis', CompiledIn, path.join(dir, 'stb_vorbis.txt')],
];
const body = sections.map(([name, what, file]) =>
    `<section id="${name}">\n<h2>${escape(name)}</h2>\n<p>${escape(what)}</p>\n<pre>${escape(fs.readFileSync(file, 'utf8'))}</pre>\n</section>`)
    .join('\n');
fs.writeFileSync(output, `<!doctype html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<meta name="color-scheme" content="dark">
<title>Quillmoor — licences</title>
<link rel="icon" href="favicon.svg" type="image/svg+xml">
<style>
  body { margin: 0 auto; padding: 1em; max-width: 50em; background: #000; color: #ccc; font: 16px/1.5 system-ui, sans-serif; }
  a { color: #8cc8ff; }
  pre { white-space: pre-wrap; background: #0b0b14; padding: 0.8em; border: 1px solid #333; font-size: 0.85em; }
</style>
</head>
<body>
<h1>Licences</h1>
<p><a href="./">Back to the show</a>. Contents: ${sections.map(([name]) => `<a href="#${name}">${name}</a>`).join(', ')}.</p>
${body}
</body>
</html>
`);
