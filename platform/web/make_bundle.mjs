// Makes the page into a bundle that plays from any static host: every file but the
// two pages and the service worker named by its content (name.HASH.ext, so a host
// or browser may cache it for ever), the names inside the files that refer to them
// rewritten, and a service worker that keeps the whole bundle for a second visit
// without the network.
// Usage: node make_bundle.mjs PAGE_DIR BUNDLE_DIR
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';

const [pageDir, bundleDir] = process.argv.slice(2);
// In dependency order: a file's hash is taken after the names inside it are rewritten.
const Hashed = ['libopenmpt.wasm', 'quillmoor.wasm', 'libopenmpt.worklet.js', 'quillmoor-music.js', 'page-scale.js',
                'page-timer.js', 'page-loading.js', 'page-cards.js', 'scene-table.js', 'page-offline.js', 'quillmoor.js', 'page.css',
                'favicon.svg'];
const Kept = ['index.html', 'licences.html'];
const Text = /\.(js|css|html|svg)$/;

const missing = [...Hashed.filter(n => n !== 'page-offline.js'), ...Kept].filter(n => !fs.existsSync(path.join(pageDir, n)));
const unknown = fs.readdirSync(pageDir).filter(n => !Hashed.includes(n) && !Kept.includes(n));
if (missing.length || unknown.length) {
    console.error(`make_bundle: ${missing.length ? 'missing ' + missing.join(', ') : ''}` +
                  `${unknown.length ? ' unknown ' + unknown.join(', ') : ''} in ${pageDir}`);
    process.exit(1);
}

const escape = name => name.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
const renamed = new Map();
// The names of the files renamed so far, quoted or after "./", rewritten in `text`.
function rewrite(text) {
    for (const [from, to] of renamed)
        text = text.replace(new RegExp(`(['"/])${escape(from)}(?=['"?#])`, 'g'), `$1${to}`);
    return text;
}
function contents(name) {
    if (name === 'page-offline.js') return Buffer.from(OfflineScript);
    const bytes = fs.readFileSync(path.join(pageDir, name));
    if (!Text.test(name)) return bytes;
    let text = rewrite(bytes.toString('utf8'));
    if (name === 'index.html')
        text = text.replace('<script src="quillmoor', `<script src="${renamed.get('page-offline.js')}"></script>\n<script src="quillmoor`);
    return Buffer.from(text);
}

// The page asks for the service worker (on secure pages only: the browser offers none elsewhere).
const OfflineScript = `// Keeps the bundle for a second visit without the network (sw.js).
if ('serviceWorker' in navigator && window.isSecureContext)
    navigator.serviceWorker.register('sw.js').catch(error => console.warn('quillmoor: no offline copy: ' + error.message));
`;

fs.rmSync(bundleDir, {recursive: true, force: true});
fs.mkdirSync(bundleDir, {recursive: true});
const hash = crypto.createHash('sha256');
for (const name of Hashed) {
    const bytes = contents(name);
    const digest = crypto.createHash('sha256').update(bytes).digest('hex').slice(0, 12);
    const dot = name.lastIndexOf('.');
    const to = `${name.slice(0, dot)}.${digest}${name.slice(dot)}`;
    fs.writeFileSync(path.join(bundleDir, to), bytes);
    renamed.set(name, to);
    hash.update(to);
}
for (const name of Kept) {
    const bytes = contents(name);
    fs.writeFileSync(path.join(bundleDir, name), bytes);
    hash.update(bytes);
}

// The service worker: the whole bundle in one cache named by the bundle's hash, files
// answered from it first; an older bundle's cache goes when this one takes over.
const files = ['./', ...Kept, ...renamed.values()];
fs.writeFileSync(path.join(bundleDir, 'sw.js'), `// Quillmoor's offline copy: the bundle's files, kept at the first visit.
const Cache = 'quillmoor-${hash.digest('hex').slice(0, 12)}';
const Files = ${JSON.stringify(files)};
self.addEventListener('install', event => event.waitUntil(caches.open(Cache).then(cache => cache.addAll(Files))));
self.addEventListener('activate', event => event.waitUntil(caches.keys().then(names =>
    Promise.all(names.filter(name => name.startsWith('quillmoor-') && name !== Cache).map(name => caches.delete(name))))));
self.addEventListener('fetch', event => {
    if (event.request.method !== 'GET') return;
    event.respondWith(caches.open(Cache).then(cache => cache.match(event.request, {ignoreSearch: true})
        .then(kept => kept || fetch(event.request))));
});
`);
console.log(`the bundle is in ${bundleDir} (${files.length} files and sw.js)`);
