// The page as a viewer meets it, in headless Chromium:
//  1. the title card at phone, laptop and landscape sizes: the flashing-light notice,
//     the start button on screen and enabled only once everything has loaded;
//  2. the messages: a page opened as a file, an insecure page (a real host name that
//     is not localhost), a browser without audio worklets, a fault of libopenmpt in
//     the audio worklet in the middle of the show and one on the page's own thread,
//     a test-mode seed the headless program would refuse;
//  3. the end card with the slogan, and Watch again giving the very same show again;
//  4. the picture at 1280x720 and 1920x1080: 4:3, on whole device pixels, every
//     source pixel the same whole number of device pixels wide;
//  5. the browser's keys stay the browser's, the show's are the show's, and Tab
//     reaches the full-screen button;
//  6. a hidden tab without sound keeps time;
//  7. the licences page carries every licence in full, and there is an icon;
//  8. the bundle (build/web/bundle/, beside the page): every file but the pages named
//     by its content, the show plays from it, and again without the network;
//  9. the title card, the end card and the show's first picture on the screen
//     (Chromium's screenshots at 1280x720) against the pictures kept in
//     tests/web/expected/; the picture's every pixel exact, each source pixel three
//     device pixels wide.
// Usage: node page_cards_test.mjs --page DIR
// QUILLMOOR_REMAKE_EXPECTED=1 writes the screenshots into tests/web/expected/ instead
// of comparing them (after a change to the cards; review the pictures before committing).
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';

import {launchBrowser, openPage} from './devtools.mjs';
import {readRgbPng, writeRgbPng} from './png_rgb.mjs';
import {serveDirectory} from './static_server.mjs';

const options = {};
for (let i = 2; i < process.argv.length; i += 2) options[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
if (!options.page) {
    console.error('usage: node page_cards_test.mjs --page DIR');
    process.exit(2);
}
const pageDir = path.resolve(options.page);

let passed = 0, failed = 0;
function check(ok, what, detail = '') {
    if (ok) passed++; else failed++;
    console.log(`${ok ? 'ok' : 'FAIL'} - ${what}${detail ? ': ' + detail : ''}`);
}

const pageLog = [];
const server = await serveDirectory(pageDir);
const port = new URL(server.url).port;
// quillmoor.test is this machine under a name that is not localhost: an insecure page.
const browser = await launchBrowser(['--disable-audio-output', '--host-resolver-rules=MAP quillmoor.test 127.0.0.1']);
const open = async (url, beforeLoad = '', size = [1280, 720], query = '') => {
    const page = await openPage(browser, 'about:blank', line => pageLog.push(line), beforeLoad);
    await page.send('Emulation.setDeviceMetricsOverride', {width: size[0], height: size[1], deviceScaleFactor: 1, mobile: false});
    await page.send('Page.navigate', {url: url + query});
    return page;
};
const sleep = ms => new Promise(resolve => setTimeout(resolve, ms));
// A browser without WebGL: the 2D canvas paints (the page's default; ?painter=webgl
// takes WebGL, where the 2D canvas must take over when WebGL is missing).
const NoWebGl = `const getContext = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function(type, ...rest) {
        return /webgl/.test(type) ? null : getContext.call(this, type, ...rest); };`;

const cardMessage = `document.getElementById('card-message').textContent`;

async function screenshot(page, clip = undefined) {
    const {data} = await page.send('Page.captureScreenshot', {format: 'png', ...(clip ? {clip: {...clip, scale: 1}} : {})});
    return {...readRgbPng(Buffer.from(data, 'base64')), clip};
}

// The screen (or a part of it that holds no text) against tests/web/expected/NAME.png. Every pixel must be the same but
// where text is drawn: the rectangles of the page's text (2 pixels around each, for
// the glyphs' soft edges), where a different FreeType, Skia or font file may shade a
// glyph's edge another way; there, at most 1 % of the pixels may differ by more than
// 64 in a colour (a word gone or moved changes far more).
const expectedDir = new URL('expected/', import.meta.url).pathname;
async function screenMatches(page, name, shot = null) {
    // Once the page's transitions (the bar fading in as a show ends) are over.
    if (!shot) {
        await page.waitFor(`document.getAnimations().every(a => a.playState !== 'running')`, 5000, 'the page at rest');
        shot = await screenshot(page);
    }
    const file = path.join(expectedDir, `${name}.png`);
    if (process.env.QUILLMOOR_REMAKE_EXPECTED) {
        fs.mkdirSync(expectedDir, {recursive: true});
        writeRgbPng(file, shot);
        check(true, `${name}: the screen written to ${path.relative(process.cwd(), file)}`);
        return;
    }
    const expected = readRgbPng(file);
    const text = shot.clip ? [] : await page.evaluate(`(() => {
        const rects = [], walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
        for (let node; (node = walker.nextNode());) {
            if (!node.textContent.trim()) continue;
            const range = document.createRange();
            range.selectNodeContents(node);
            for (const r of range.getClientRects()) if (r.width > 0 && r.height > 0) rects.push([r.left, r.top, r.right, r.bottom]);
        }
        return rects.map(r => r.map(v => v * devicePixelRatio));
    })()`);
    const inText = new Uint8Array(shot.width * shot.height);
    for (const [left, top, right, bottom] of text)
        for (let y = Math.max(0, Math.floor(top) - 2); y < Math.min(shot.height, Math.ceil(bottom) + 2); ++y)
            inText.fill(1, y * shot.width + Math.max(0, Math.floor(left) - 2), y * shot.width + Math.min(shot.width, Math.ceil(right) + 2));
    let outside = 0, textPixels = 0, textDiffering = 0, firstOutside = null;
    if (shot.width === expected.width && shot.height === expected.height) {
        for (let i = 0; i < inText.length; ++i) {
            const d = Math.max(...[0, 1, 2].map(c => Math.abs(shot.rgb[3 * i + c] - expected.rgb[3 * i + c])));
            if (inText[i]) {
                ++textPixels;
                if (d > 64) ++textDiffering;
            } else if (d > 0) {
                if (!outside++) firstOutside = [i % shot.width, Math.floor(i / shot.width)];
            }
        }
    }
    check(shot.width === expected.width && shot.height === expected.height && outside === 0 && textDiffering <= textPixels / 100,
          `${name}: the screen is the expected picture ${shot.clip ? 'in every pixel' : '(text within its tolerance)'}`,
          `${shot.width}x${shot.height} against ${expected.width}x${expected.height}; ${outside} pixels differ outside the text` +
          `${firstOutside ? ' (first at ' + firstOutside.join(',') + ')' : ''}, ${textDiffering} of ${textPixels} in it by more than 64`);
}

try {
    await titleCards();
    await messages();
    await endCardAndAgain();
    await sharpPixelsAndKeys();
    await pictureOnScreen();
    await hiddenTab();
    await licences();
    await bundle();
} catch (error) {
    check(false, 'the page test ran to its end', error.stack || String(error));
} finally {
    await browser.close();
    await server.close();
    if (failed) console.log('page log:\n  ' + pageLog.slice(-40).join('\n  '));
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);

// --- 1. the title card ------------------------------------------------------------
async function titleCards() {
    for (const size of [[1280, 720], [390, 844], [844, 390]]) {
        const page = await open(server.url, '', size);
        await page.waitFor(`window.quillmoor && quillmoor.state === 'ready'`, 30000, 'the start button');
        const card = await page.evaluate(`(() => {
            const start = document.getElementById('start'), r = start.getBoundingClientRect();
            const notice = document.querySelector('#title-card .notice');
            return {text: document.getElementById('title-card').innerText, enabled: !start.disabled,
                    onScreen: r.left >= 0 && r.top >= 0 && r.right <= innerWidth && r.bottom <= innerHeight,
                    onTop: document.elementFromPoint(r.x + r.width / 2, r.y + r.height / 2) === start,
                    notice: notice.innerText, focused: document.activeElement === start,
                    progress: document.getElementById('progress-text').textContent};
        })()`);
        check(card.enabled && card.onScreen && card.onTop && card.focused &&
              /flashing light and fast\s+colour changes/.test(card.notice) && /2¼ minutes/.test(card.text) && /Esc/.test(card.text),
              `title card at ${size.join('x')}: what the show is, the flashing-light notice, the keys, the start button on screen and focused`,
              JSON.stringify(card));
        if (size[0] === 1280) await screenMatches(page, 'title-card-1280x720');
    }
    // Loading counts real bytes: the card tells how much of the whole has come.
    const page = await open(server.url);
    await page.waitFor(`window.quillmoor && quillmoor.state === 'ready'`, 30000, 'the start button');
    const sizes = ['quillmoor.wasm', 'libopenmpt.wasm', 'libopenmpt.worklet.js', 'quillmoor-music.js'].map(f => fs.statSync(path.join(pageDir, f)).size);
    const progress = await page.evaluate('QuillmoorLoading.progress()');
    const whole = sizes.reduce((a, b) => a + b, 0);
    check(progress.loaded === whole && progress.total === whole,
          'title card: the progress counts both programs and the music scripts, all loaded before the start',
          `${JSON.stringify(progress)}, files ${whole}`);
    const worklet = await page.evaluate(`({node: !!QuillmoorMusic.node, state: QuillmoorMusic.context && QuillmoorMusic.context.state,
        madeAhead: QuillmoorMusic.madeAhead})`);
    check(worklet.node && worklet.madeAhead, 'title card: the audio worklet is ready, the show\'s module made in it, before the click',
          JSON.stringify(worklet));
}

// --- 2. the messages --------------------------------------------------------------
async function messages() {
    const file = await open('file://' + path.join(pageDir, 'index.html'));
    const asFile = await file.waitFor(`window.quillmoor && quillmoor.state === 'failed' &&
        ({message: ${cardMessage}, start: document.getElementById('start').disabled})`, 20000, 'the page opened as a file');
    check(asFile.start && asFile.message === 'This page must be opened through a web server, not as a file: ' +
          'python3 -m http.server in this folder serves it (then open http://localhost:8000/).',
          'opened as a file: how to serve it, and no start', JSON.stringify(asFile));

    const cases = [
        ['an insecure page', `http://quillmoor.test:${port}/`, '',
         'No sound: sound needs a secure page (https, or http on localhost). The show plays silently.'],
        ['a browser without audio worklets', server.url, 'delete BaseAudioContext.prototype.audioWorklet;',
         'No sound: this browser has no audio worklets. The show plays silently.'],
    ];
    for (const [what, url, beforeLoad, wanted] of cases) {
        const page = await open(url, beforeLoad);
        await page.waitFor(`window.quillmoor && quillmoor.state === 'ready'`, 30000, `the start button on ${what}`);
        const before = await page.evaluate(cardMessage);
        await page.click('#start');
        await page.waitFor(`quillmoor.scenes.some(s => s.name === 'EmblemSpinScene')`, 20000, `the show on ${what}`);
        const after = await page.evaluate(`({message: document.getElementById('message').textContent, errors: 0})`);
        const errors = pageLog.filter(line => /^uncaught/.test(line));
        check(before === wanted && after.message === wanted && errors.length === 0,
              `${what}: the card says why there is no sound before the start, the show plays silently`,
              `card "${before}", bar "${after.message}"${errors.length ? ', ' + errors.join('; ') : ''}`);
        await page.key('keyDown', 'Escape', 'Escape', 27);
        await page.waitFor(`quillmoor.state === 'ended'`, 10000, 'the end after Escape');
    }

    // The worklet's libopenmpt failing in the middle of the show (its report of a trap):
    // the bar says so, the sound is closed, and the music goes on silently from where it
    // was heard, rendered on the page's own thread, the show following it.
    {
        const page = await open(server.url);
        await page.waitFor(`window.quillmoor && quillmoor.state === 'ready'`, 30000, 'the start button');
        await page.click('#start');
        const row = p => p.position * 64 + p.row;
        const heard = await page.waitFor(`QuillmoorMusic.worklet && quillmoor.musicPosition() &&
            quillmoor.musicPosition().position >= 1 && quillmoor.musicPosition()`, 20000, 'the second position with sound');
        await page.evaluate(`QuillmoorMusic.fromWorklet({type: 'error', message: 'RuntimeError: unreachable'})`);
        const after = await page.evaluate(`({message: document.getElementById('message').textContent,
            sound: QuillmoorMusic.worklet || !!QuillmoorMusic.context, at: quillmoor.musicPosition()})`);
        const later = await page.waitFor(`quillmoor.musicPosition() && quillmoor.musicPosition().position * 64 +
            quillmoor.musicPosition().row >= ${row(heard) + 32} && ({state: quillmoor.state, at: quillmoor.musicPosition()})`,
            20000, 'the music going on silently');
        const errors = pageLog.filter(line => /^uncaught/.test(line));
        check(after.message === 'No sound: the music library failed (RuntimeError: unreachable). The show plays silently.' &&
              !after.sound && row(after.at) >= row(heard) && row(after.at) < row(heard) + 16 && later.state === 'running' &&
              errors.length === 0,
              'a fault of the worklet\'s libopenmpt: the bar says so, and the show goes on silently from where the music was',
              JSON.stringify({heard, after, later, errors}));
        await page.key('keyDown', 'Escape', 'Escape', 27);
        await page.waitFor(`quillmoor.state === 'ended'`, 10000, 'the end after Escape');
    }

    // The page's own libopenmpt failing (the test mode renders on the page's thread; here
    // its render traps after about 29 s of music): not an exception through the show but
    // the player's error end, said as the desktop says it.
    {
        const FailingRender = `let renders = 0;
            Object.defineProperty(Object.prototype, '_openmpt_module_read_interleaved_stereo', {configurable: true, set(read) {
                Object.defineProperty(this, '_openmpt_module_read_interleaved_stereo', {writable: true, value: (...args) => {
                    if (++renders > 20000) throw new WebAssembly.RuntimeError('unreachable');
                    return read(...args);
                }});
            }});`;
        const page = await open(server.url + '?test&seed=0', FailingRender);
        const end = await page.waitFor(`quillmoor.state === 'ended' && ({status: quillmoor.exitStatus, console: quillmoor.console,
            message: document.getElementById('message').textContent})`, 20000, 'the error end');
        const errors = pageLog.filter(line => /^uncaught/.test(line));
        check(end.status === 1 && end.console.includes('MIDAS Error: Sound Device hardware failure') &&
              end.message === 'The show ended with an error.' && errors.length === 0,
              'a fault of the page\'s own libopenmpt: the player\'s error end, with its message', JSON.stringify({end, errors}));
    }

    // The test mode's seed is read as the headless program reads --seed.
    for (const seed of ['abc', '-1', '0x10', '1e3', '4294967296', '', ' 5']) {
        const page = await open(server.url + '?test&seed=' + encodeURIComponent(seed));
        const shown = await page.waitFor(`window.quillmoor && (quillmoor.state === 'failed' || quillmoor.scenes.length > 0) &&
            ({state: quillmoor.state, message: ${cardMessage}})`, 20000, `the test mode with seed "${seed}"`);
        check(shown.state === 'failed' && shown.message === `The test mode cannot start: bad seed '${seed}' (0 to 4294967295).`,
              `test mode: seed "${seed}" is refused with a message`, JSON.stringify(shown));
    }
    const largest = await open(server.url + '?test&seed=4294967295');
    const taken = await largest.waitFor(`window.quillmoor && (quillmoor.state === 'failed' || quillmoor.scenes.length > 0) &&
        ({state: quillmoor.state})`, 20000, 'the test mode with the largest seed');
    check(taken.state === 'running', 'test mode: seed 4294967295 is taken', JSON.stringify(taken));
}

// --- 3. the end card and Watch again ----------------------------------------------
async function endCardAndAgain() {
    const page = await open(server.url + '?test&seed=0');
    await page.waitFor('window.quillmoor && quillmoor.test.done', 120000, 'the test mode to end');
    const first = await page.evaluate(`({hashes: quillmoor.test.hashes, console: quillmoor.console,
        slogan: document.getElementById('slogan').textContent, shown: !document.getElementById('end-card').hidden,
        again: document.activeElement.id, licences: !!document.querySelector('#end-card a[href="licences.html"]')})`);
    check(first.shown && first.console.length > 0 && first.slogan === first.console.join('\n') &&
          first.again === 'again' && first.licences,
          'end card: the slogan as the show printed it, Watch again focused, the licences linked',
          JSON.stringify({...first, hashes: first.hashes.length}));
    await screenMatches(page, 'end-card-1280x720');
    await page.click('#again');
    await page.waitFor('quillmoor.runs === 2 && quillmoor.test.done', 120000, 'the second show to end');
    const second = await page.evaluate(`({hashes: quillmoor.test.hashes, console: quillmoor.console, status: quillmoor.exitStatus})`);
    const firstDifferent = first.hashes.findIndex((hash, n) => second.hashes[n] !== hash);
    check(second.hashes.length === first.hashes.length && firstDifferent < 0 && second.status === 0 &&
          JSON.stringify(second.console) === JSON.stringify(first.console),
          `Watch again: the same ${first.hashes.length} refreshes and the same slogan again, without a reload`,
          `${second.hashes.length} refreshes, first difference at ${firstDifferent}`);
}

// --- 4 and 5. the picture's pixels, and the keys ----------------------------------
async function pictureAt(size, wantedWidth, painter, close = false) {
    // Each key's fate once every listener has had it.
    const page = await open(server.url, `addEventListener('keydown', event => setTimeout(() =>
        (window.keysSeen = window.keysSeen || []).push([event.code, event.defaultPrevented])));
        ${painter === '2d' ? NoWebGl : ''}`, size, '?painter=webgl');
    await page.waitFor(`window.quillmoor && quillmoor.state === 'ready'`, 30000, 'the start button');
    await page.click('#start');
    await page.waitFor(`quillmoor.scenes.some(s => s.name === 'EmblemSpinScene') && quillmoor.presented`, 20000, 'the emblem');
    await sleep(500);
    const shown = await page.evaluate(`(() => {
        const r = document.getElementById('picture').getBoundingClientRect();
        const c = quillmoor.painter.read(), data = c.data;
        // Across, each source pixel must be a run of the same device pixels: columns of
        // one source pixel equal in every line, and the picture not one colour.
        let unequal = 0, colours = new Set();
        const across = c.width / 320;
        for (let y = 0; y < c.height; ++y)
            for (let x = 0; x < c.width; ++x) {
                const i = 4 * (y * c.width + x), j = 4 * (y * c.width + Math.floor(x / across) * across);
                if (data[i] !== data[j] || data[i + 1] !== data[j + 1] || data[i + 2] !== data[j + 2]) ++unequal;
                if (x % 40 === 0 && y % 40 === 0) colours.add(data[i] << 16 | data[i + 1] << 8 | data[i + 2]);
            }
        const shown = quillmoor.painter.shown;
        return {size: [shown.width, shown.height], drawn: [c.width, c.height], css: [r.left, r.top, r.width, r.height],
                ratio: devicePixelRatio, unequal, colours: colours.size, painter: quillmoor.painter.kind};
    })()`);
    const [w, h] = shown.size;
    const wantedHeight = wantedWidth * 3 / 4;
    // The 2D painter draws the enlargement by whole multiples (the compositor scales it
    // down on the screen), WebGL the size itself; across, both are that size here.
    check(shown.painter === painter && w === wantedWidth && h === wantedHeight && shown.drawn[0] === w &&
          shown.drawn[1] === (painter === '2d' ? Math.ceil(h / 400) * 400 : h) && shown.css[2] === w && shown.css[3] === h &&
          Number.isInteger(shown.css[0]) && Number.isInteger(shown.css[1]) && shown.unequal === 0 && shown.colours > 2,
          `the picture at ${size.join('x')} (${painter}): ${wantedWidth}x${wantedHeight} device pixels at 4:3, on whole pixels, ` +
          `every source pixel ${wantedWidth / 320} device pixels wide`, JSON.stringify(shown));
    if (close) {
        await page.key('keyDown', 'Escape', 'Escape', 27);
        await page.waitFor(`quillmoor.state === 'ended'`, 10000, 'the end after Escape');
    }
    return page;
}

async function sharpPixelsAndKeys() {
    // 1920x1080: the largest 4:3 picture would be 1440 wide, 4.5 device pixels a source
    // pixel; 1280 (4 each) keeps more than 7/8 of it.
    await pictureAt([1920, 1080], 1280, 'webgl', true);
    await pictureAt([1920, 1080], 1280, '2d', true);
    await pictureAt([1280, 720], 960, '2d', true);
    const page = await pictureAt([1280, 720], 960, 'webgl');
    // The browser's keys keep their default actions; Tab moves the focus into the bar,
    // through the pause button, the seek bar and the full-screen button in turn.
    const focused = [];
    for (let i = 0; i < 3; ++i) {
        await page.send('Input.dispatchKeyEvent', {type: 'rawKeyDown', code: 'Tab', key: 'Tab', windowsVirtualKeyCode: 9});
        await page.send('Input.dispatchKeyEvent', {type: 'keyUp', code: 'Tab', key: 'Tab', windowsVirtualKeyCode: 9});
        focused.push(await page.evaluate('document.activeElement.id'));
    }
    const focus = await page.waitFor(`document.activeElement.id !== 'fullscreen' ||
        getComputedStyle(document.getElementById('bar')).opacity === '1' &&
        ({id: document.activeElement.id, bar: getComputedStyle(document.getElementById('bar')).opacity})`, 5000, 'the bar')
        .catch(() => ({id: 'fullscreen', bar: 'not 1 after 5 s'}));
    check(focused.join(' ') === 'pause seek fullscreen' && focus.id === 'fullscreen' && focus.bar === '1',
          'keys: Tab reaches the pause button, the seek bar and the full-screen button, and shows the bar',
          JSON.stringify({focused, focus}));
    const keys = [['F3', 'F3', 114, 0], ['KeyF', 'f', 70, 2], ['ArrowLeft', 'ArrowLeft', 37, 1], ['KeyL', 'l', 76, 4]];
    for (const [code, key, keyCode, modifiers] of keys) {
        await page.send('Input.dispatchKeyEvent', {type: 'rawKeyDown', code, key, windowsVirtualKeyCode: keyCode, modifiers});
        await page.send('Input.dispatchKeyEvent', {type: 'keyUp', code, key, windowsVirtualKeyCode: keyCode, modifiers});
    }
    await page.key('keyDown', 'Escape', 'Escape', 27);
    await page.waitFor(`quillmoor.state === 'ended'`, 10000, 'the end after Escape');
    const seen = await page.evaluate('window.keysSeen');
    const wanted = [['Tab', false], ['Tab', false], ['Tab', false], ['F3', false], ['KeyF', false], ['ArrowLeft', false], ['KeyL', false], ['Escape', true]];
    check(JSON.stringify(seen) === JSON.stringify(wanted),
          'keys: Tab, F3, Ctrl+F, Alt+Left, Meta+L keep the browser\'s action; the show takes Escape',
          JSON.stringify(seen));

    // Watch again in real time: the show's clock starts afresh with the new show.
    await page.waitFor(`!document.getElementById('end-card').hidden`, 5000, 'the end card after Escape');
    await page.click('#again');
    await page.waitFor(`quillmoor.runs === 2 && quillmoor.scenes.some(s => s.name === 'EmblemSpinScene') && quillmoor.sampled`,
                       20000, 'the emblem again');
    const again = await page.evaluate(`({refresh: quillmoor.sampled.number, seconds: (performance.now() - quillmoor.startedAt) / 1000,
        state: quillmoor.state, sound: QuillmoorMusic.worklet})`);
    check(again.state === 'running' && again.sound && again.refresh <= again.seconds * 70.09 + 2,
          'Watch again in real time: the new show runs with sound on a clock from its own start',
          JSON.stringify(again));
    await page.key('keyDown', 'Escape', 'Escape', 27);
    await page.waitFor(`quillmoor.state === 'ended'`, 10000, 'the end after Escape');
}

// The show's first picture, the backdrop (refreshes 0 to 252 are one picture, 3.6 s),
// on the screen at 1280x720 with the default painter: 960x720 device pixels, each
// source pixel three wide, and every pixel the expected picture's.
async function pictureOnScreen() {
    const page = await open(server.url);
    await page.waitFor(`window.quillmoor && quillmoor.state === 'ready'`, 30000, 'the start button');
    await page.click('#start');
    await page.waitFor(`quillmoor.presented && quillmoor.scene === 'BackdropScene' &&
        performance.now() - quillmoor.startedAt > 1000`, 20000, 'the backdrop on the canvas');
    const rect = await page.evaluate(`(() => { const r = document.getElementById('picture').getBoundingClientRect();
        return {x: r.left, y: r.top, width: r.width, height: r.height}; })()`);
    const shot = await screenshot(page, rect);
    const still = await page.evaluate(`({scene: quillmoor.scene, refresh: quillmoor.presented.number})`);
    let unequal = 0;
    for (let y = 0; y < shot.height; ++y)
        for (let x = 0; x < shot.width; ++x) {
            const i = 3 * (y * shot.width + x), j = 3 * (y * shot.width + x - x % 3);
            if (shot.rgb[i] !== shot.rgb[j] || shot.rgb[i + 1] !== shot.rgb[j + 1] || shot.rgb[i + 2] !== shot.rgb[j + 2]) ++unequal;
        }
    check(still.scene === 'BackdropScene' && still.refresh <= 252 && shot.width === 960 && shot.height === 720 && unequal === 0,
          'the backdrop on the screen at 1280x720: 960x720 device pixels, every source pixel 3 of them wide',
          `${JSON.stringify(still)}, ${shot.width}x${shot.height}, ${unequal} device pixels unlike their source pixel's first`);
    await screenMatches(page, 'backdrop-1280x720', shot);
    await page.key('keyDown', 'Escape', 'Escape', 27);
    await page.waitFor(`quillmoor.state === 'ended'`, 10000, 'the end after Escape');
}

// --- 6. a hidden tab without sound ------------------------------------------------
async function hiddenTab() {
    const page = await open(server.url, 'delete BaseAudioContext.prototype.audioWorklet;');
    await page.waitFor(`window.quillmoor && quillmoor.state === 'ready'`, 30000, 'the start button');
    await page.click('#start');
    await page.waitFor(`quillmoor.scenes.some(s => s.name === 'EmblemSpinScene')`, 20000, 'the emblem without sound');
    // Another tab in front hides this one.
    const {targetId} = await browser.send('Target.createTarget', {url: 'about:blank'});
    await browser.send('Target.activateTarget', {targetId});
    await page.send('Emulation.setFocusEmulationEnabled', {enabled: false});
    await page.send('Page.setWebLifecycleState', {state: 'active'});
    const hidden = await page.waitFor(`document.visibilityState === 'hidden' &&
        ({at: performance.now(), refresh: quillmoor.sampled.number, skipped: quillmoor.skipped})`, 10000, 'the tab to hide')
        .catch(() => null);
    if (!hidden) {
        check(false, 'a hidden tab: the tab could be hidden', 'document.visibilityState stayed visible');
        return;
    }
    await sleep(4000);
    const later = await page.evaluate(`({at: performance.now(), refresh: quillmoor.sampled.number, skipped: quillmoor.skipped,
        hidden: document.visibilityState === 'hidden', wakes: QuillmoorTimer.wakes})`);
    const refreshes = later.refresh - hidden.refresh, skipped = later.skipped - hidden.skipped;
    const expected = (later.at - hidden.at) / 1000 * 70.09;
    // Held to a wake a second, the show would skip 69 of every 70 refreshes.
    check(later.hidden && refreshes > 0.9 * expected && skipped < refreshes / 2 && later.wakes > 0,
          'a hidden tab without sound: the show keeps time, drawing most refreshes',
          `${refreshes} refreshes sampled, ${skipped} skipped in ${((later.at - hidden.at) / 1000).toFixed(1)} s, ` +
          `${later.wakes} worker wakes`);
    await browser.send('Target.closeTarget', {targetId});
}

// --- 7. the licences and the icon ---------------------------------------------------
async function licences() {
    const text = await (await fetch(server.url + 'licences.html')).text();
    const wanted = [
        ['the project\'s licence', fs.readFileSync(path.join(pageDir, '../../../LICENSE'), 'utf8')],
        ['libopenmpt\'s BSD licence', 'Copyright (c) 2004-2025, OpenMPT Project Developers and Contributors'],
        ['chiptune3\'s MIT licence', 'The chiptune2.js and chiptune3 contributers'],
        ['miniz\'s licence', 'Copyright 2010-2014 Rich Geldreich and Tenacious Software LLC'],
        ['minimp3\'s CC0 dedication', 'Statement of Purpose'],
        ['stb_vorbis\'s licence', 'Copyright (c) 2017 Sean Barrett'],
    ];
    const plain = text.replace(/&lt;/g, '<').replace(/&gt;/g, '>').replace(/&amp;/g, '&');
    const missing = wanted.filter(([, piece]) => !plain.includes(piece.trim())).map(([what]) => what);
    check(missing.length === 0, 'the licences page: every licence in full', missing.length ? 'missing ' + missing.join(', ') : '');
    const icon = await fetch(server.url + 'favicon.svg');
    check(icon.status === 200, 'the page has an icon', String(icon.status));
}

// --- 8. the bundle ------------------------------------------------------------------
async function bundle() {
    const dir = path.join(pageDir, '../bundle');
    const names = fs.readdirSync(dir).sort();
    const plain = names.filter(name => !/^[\w.-]+\.[0-9a-f]{12}\.\w+$/.test(name));
    const hashedRight = names.filter(name => !plain.includes(name)).every(name => {
        const digest = crypto.createHash('sha256').update(fs.readFileSync(path.join(dir, name))).digest('hex').slice(0, 12);
        return name.includes('.' + digest + '.');
    });
    check(JSON.stringify(plain) === JSON.stringify(['index.html', 'licences.html', 'sw.js']) && hashedRight,
          'bundle: every file but the two pages and the service worker named by its content hash', names.join(' '));
    const bundleServer = await serveDirectory(dir);
    try {
        const page = await open(bundleServer.url);
        await page.waitFor(`window.quillmoor && quillmoor.state === 'ready'`, 30000, 'the start button of the bundle');
        await page.waitFor(`navigator.serviceWorker.ready.then(r => !!r.active)`, 20000, 'the service worker');
        await page.send('Network.enable');
        await page.send('Network.emulateNetworkConditions', {offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1});
        await page.send('Page.reload', {ignoreCache: false});
        await sleep(300);
        await page.waitFor(`window.quillmoor && quillmoor.state === 'ready'`, 30000, 'the start button offline');
        await page.click('#start');
        const offline = await page.waitFor(`quillmoor.scenes.some(s => s.name === 'EmblemSpinScene') &&
            ({online: navigator.onLine, controlled: !!navigator.serviceWorker.controller, sound: QuillmoorMusic.worklet})`,
            20000, 'the show offline');
        check(offline.controlled && offline.sound, 'bundle: a second visit without the network plays the show with sound',
              JSON.stringify(offline));
        await page.key('keyDown', 'Escape', 'Escape', 27);
        await page.waitFor(`quillmoor.state === 'ended'`, 10000, 'the end after Escape');
    } finally {
        await bundleServer.close();
    }
}
