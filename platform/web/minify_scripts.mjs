// Puts the page's files into the page's folder, its scripts made small for the
// network with terser (Debian's node-terser): whitespace and comments gone, local
// names shortened, dead code dropped. Names other scripts, the page's tests and the
// browser use (each script's top-level names, every property) are kept, so the page
// works as its sources read. A file that is not a script is copied as it is.
// Usage: node minify_scripts.mjs OUT_DIR FILE...
import fs from 'node:fs';
import {createRequire} from 'node:module';
import path from 'node:path';

// Debian's terser is a CommonJS package found through NODE_PATH (/usr/share/nodejs).
const {minify} = createRequire(import.meta.url)('terser');

const [outDir, ...files] = process.argv.slice(2);
for (const file of files) {
    const target = path.join(outDir, path.basename(file));
    if (!file.endsWith('.js')) {
        fs.copyFileSync(file, target);
        continue;
    }
    const source = fs.readFileSync(file, 'utf8');
    // An ES module (the music worklet, libopenmpt's script) keeps its exports; a
    // classic script shares its top-level names with the page's other scripts.
    const module = /^\s*(import|export)\b/m.test(source);
    const result = await minify(source, {module, compress: {passes: 2}, mangle: true, format: {comments: false}});
    if (!result.code) throw new Error(`minify_scripts: terser gave nothing for ${file}`);
    fs.writeFileSync(target, result.code);
}
