// The show's page in headless Chromium, against the headless program:
//  1. the test mode (?test) gives the headless program's hash for every refresh,
//     its scene starts (with the music the show read there), its slogan and its
//     exit status, and leaves no module file;
//  2. in real time the page waits for the click, then draws exactly the pictures the
//     headless program shows as many retraces into the same scene (those the show
//     saw),
//     reads music positions that advance at the module's tempo and start each scene
//     where the headless program does, and ends on Escape with nothing printed;
//  3. a whole real-time show ends by itself with a slogan in the console line, each
//     scene starting on the music position and row the headless program's does;
//  4. without audio worklets the page says so and plays silently on its own clock
//     (and an Escape tap of no length ends it), and without WebAssembly it says so
//     and offers no start;
//  5. the viewer's controls: a pause holds the picture of the refresh it came on, a
//     step, a step back and a scene key show exactly the headless refresh they go
//     to, a resume plays on with the music heard from the matching place; a tap
//     pauses and a swipe goes five seconds on; the bar, hidden while the show plays
//     untouched, shows on a pointer move, names the scene under the pointer and
//     seeks where it is clicked, exactly.
// Usage: node browser_test.mjs --page DIR --headless PATH/quillmoor-headless [--shots DIR]
import {spawnSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import {launchBrowser, openPage} from './devtools.mjs';
import {readRgbPng} from './png_rgb.mjs';
import {serveDirectory} from './static_server.mjs';

const options = {};
for (let i = 2; i < process.argv.length; i += 2) options[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
if (!options.page || !options.headless) {
    console.error('usage: node browser_test.mjs --page DIR --headless PATH [--shots DIR]');
    process.exit(2);
}

// The mode 13h refresh clock and the music's rate, as the headless program counts them.
const TicksPerRefresh = 359200, DotClockHz = 25175000, MixingRate = 44100;
const FramesPerRefresh = MixingRate * TicksPerRefresh / DotClockHz;  // 629.2
const RowsPerSecond = 133 / 7.5;                                    // speed 3, tempo 133
// The slogan's seed for the test mode and the headless run. Seed 0 because the draw
// (std::uniform_int_distribution over std::mt19937) is each C++ library's own: the
// page's (libc++) and the desktop's (libstdc++) agree for seed 0 but not for every seed.
const Seed = 0;

let passed = 0, failed = 0;
function check(ok, what, detail = '') {
    if (ok) passed++; else failed++;
    console.log(`${ok ? 'ok' : 'FAIL'} - ${what}${detail ? ': ' + detail : ''}`);
}

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'quillmoor-browser-test-'));
const pageLog = [];

// --- the headless program's show -----------------------------------------------
function runHeadless(args) {
    const run = spawnSync(path.resolve(options.headless), args, {cwd: work, encoding: 'utf8', maxBuffer: 64 << 20});
    if (run.status !== 0) throw new Error(`quillmoor-headless ${args.join(' ')} failed: ${run.stderr}`);
    return run;
}
const reference = runHeadless(['--scenes', '--hashes', path.join(work, 'hashes.txt'), '--seed', String(Seed)]);
const nativeScenes = [...reference.stderr.matchAll(/^refresh (\d+) \(([\d.]+) s, position (\d+) row (\d+)\): (.+)$/gm)]
    .map(m => ({name: m[5], refresh: Number(m[1]), seconds: Number(m[2]), music: {position: Number(m[3]), row: Number(m[4])}}));
// The music a scene started on, as the page and the headless program report it.
const musicText = music => music ? `${music.position}:${music.row}` : 'none';
const nativeHashes = fs.readFileSync(path.join(work, 'hashes.txt'), 'utf8').trim().split('\n').map(line => line.split(' ')[1]);
const nativeConsole = reference.stdout.split('\n').filter(line => line !== '');

const server = await serveDirectory(path.resolve(options.page));
// Chromium's own steady output clock, not whatever sound server the machine has (a
// busy one drops buffers, and the music heard then falls behind the show's clock).
const browser = await launchBrowser(['--disable-audio-output']);
const open = async (query, beforeLoad = '') =>
    openPage(browser, server.url + 'index.html' + query, line => pageLog.push(line), beforeLoad);

try {
    await testMode();
    const pictures = [];
    await escapeRun(pictures);
    await withoutSound();
    await withoutWebAssembly();
    await wholeShow(pictures);
    await gentleSwitch();  // after the whole show, whose timing it must not disturb
    comparePictures(pictures);
    const held = [];
    await viewerKeys(held);
    await viewerTouchAndBar(held);
    compareHeldPictures(held);
} catch (error) {
    check(false, 'the browser test ran to its end', error.stack || String(error));
} finally {
    await browser.close();
    await server.close();
    if (failed) console.log('page log:\n  ' + pageLog.slice(-40).join('\n  '));
    fs.rmSync(work, {recursive: true, force: true});
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);

// --- 1. the test mode -----------------------------------------------------------
async function testMode() {
    const page = await open(`?test&seed=${Seed}`);
    await page.waitFor('window.quillmoor && quillmoor.test.done', 120000, 'the test mode to end');
    const result = await page.evaluate(`({scenes: quillmoor.scenes.map(s => ({name: s.name, refresh: s.refresh, music: s.music})),
        hashes: quillmoor.test.hashes, console: quillmoor.console, status: quillmoor.exitStatus,
        moduleFileLeft: quillmoor.moduleFileLeft()})`);
    const sceneText = list => list.map(s => `${s.name}@${s.refresh}(${musicText(s.music)})`).join(', ');
    check(nativeScenes.length > 0 && sceneText(result.scenes) === sceneText(nativeScenes),
          'test mode: the scenes start on the headless refreshes and music positions',
          `page ${sceneText(result.scenes)}\n   headless ${sceneText(nativeScenes)}`);
    const differentStarts = nativeScenes.filter(s => result.hashes[s.refresh] !== nativeHashes[s.refresh]);
    check(differentStarts.length === 0, 'test mode: the first refresh of every scene has the headless hash',
          differentStarts.map(s => `${s.name} (refresh ${s.refresh}): page ${result.hashes[s.refresh]}, headless ${nativeHashes[s.refresh]}`).join('; '));
    const firstDifferent = nativeHashes.findIndex((hash, n) => result.hashes[n] !== hash);
    check(result.hashes.length === nativeHashes.length && firstDifferent < 0,
          `test mode: all ${nativeHashes.length} refreshes have the headless hashes`,
          `page ${result.hashes.length} refreshes, first difference at refresh ${firstDifferent}`);
    check(result.status === 0 && JSON.stringify(result.console) === JSON.stringify(nativeConsole),
          `test mode: ends with status 0 and the headless slogan for seed ${Seed}`,
          `status ${result.status}, console ${JSON.stringify(result.console)}, headless ${JSON.stringify(nativeConsole)}`);
    check(!result.moduleFileLeft, 'test mode: no module file is left in the page\'s file system');
}

// --- 2. real time: the click, pictures and music, then Escape -----------------
async function startRealTime(beforeLoad = '') {
    const page = await open('', beforeLoad);
    await page.waitFor(`quillmoor.state === 'ready'`, 30000, 'the start button');
    await new Promise(resolve => setTimeout(resolve, 300));
    const before = await page.evaluate(`({state: quillmoor.state, scenes: quillmoor.scenes.length,
        shown: getComputedStyle(document.getElementById('picture')).visibility})`);
    check(before.state === 'ready' && before.scenes === 0 && before.shown === 'hidden',
          'real time: nothing starts before the click', JSON.stringify(before));
    await page.click('#start');
    return page;
}

// Waits until `seconds` into scene `name`, then takes the picture on the canvas three
// times, 0.2 s apart, each with the refresh it shows, and the scenes so far.
async function pictureInto(page, name, seconds, pictures) {
    await page.waitFor(`quillmoor.scenes.some(s => s.name === ${JSON.stringify(name)})`, 150000, name);
    await page.waitFor(`(() => { const s = quillmoor.scenes.filter(s => s.name === ${JSON.stringify(name)}).pop();
                                  return performance.now() - quillmoor.startedAt > s.at + ${seconds * 1000}; })()`,
                       150000, `${seconds} s into ${name}`);
    const tries = [];
    for (let i = 0; i < 3; ++i) {
        if (i > 0) await new Promise(resolve => setTimeout(resolve, 200));
        tries.push(await page.evaluate('quillmoor.picture()'));
    }
    const scenes = await page.evaluate('quillmoor.scenes');
    pictures.push({name, tries, scenes, scene: scenes.map(s => s.name).lastIndexOf(name)});
    if (options.shots) await page.screenshot(path.join(options.shots, `${name.replace(/\W/g, '')}.png`));
}

async function escapeRun(pictures) {
    const page = await startRealTime();
    await pictureInto(page, 'EmblemSpinScene', 1.5, pictures);
    const sound = await page.evaluate(`({worklet: QuillmoorMusic.worklet, state: QuillmoorMusic.context && QuillmoorMusic.context.state,
        message: document.getElementById('message').textContent})`);
    check(sound.worklet && sound.state === 'running' && sound.message === '',
          'real time: the music plays in the audio worklet', JSON.stringify(sound));
    // F11 toggles full screen: the picture is the largest 4:3 rectangle of the screen.
    const layout = `(() => { const c = document.getElementById('picture');
        return {full: document.fullscreenElement ? document.fullscreenElement.id : '', screen: [innerWidth, innerHeight],
                picture: [c.clientWidth, c.clientHeight]}; })()`;
    const pressF11 = async () => {
        await page.key('rawKeyDown', 'F11', 'F11', 122);
        await page.key('keyUp', 'F11', 'F11', 122);
    };
    const windowed = await page.evaluate(layout);
    await pressF11();
    const full = await page.waitFor(`(() => { const l = ${layout}; return l.full === 'stage' && l.picture[1] <= l.screen[1] && l; })()`,
                                    5000, 'the picture in full screen');
    // The largest 4:3 picture, or a whole multiple of 320 across a little smaller.
    const [w, h] = full.screen, fits = Math.min(w, Math.floor(h * 4 / 3));
    await pressF11();
    const back = await page.waitFor(`(() => { const l = ${layout}; return l.full === '' && l.picture[0] === ${windowed.picture[0]} && l; })()`,
                                    5000, 'the picture back in the window');
    check(full.picture[0] <= fits && full.picture[0] >= fits * 7 / 8 && full.picture[1] === full.picture[0] * 3 / 4 &&
          back.picture[1] === windowed.picture[1],
          'real time: F11 shows the picture at 4:3 in full screen, and again in the window', JSON.stringify({windowed, full, back}));
    await page.key('keyDown', 'Escape', 'Escape', 27);  // held: the next Escape test sees it
    await page.waitFor(`quillmoor.state === 'ended'`, 10000, 'the end after Escape');
    const end = await page.evaluate(`({status: quillmoor.exitStatus, console: quillmoor.console,
        shown: getComputedStyle(document.getElementById('picture')).visibility, moduleFileLeft: quillmoor.moduleFileLeft()})`);
    check(end.status === 0 && end.console.length === 0 && end.shown === 'hidden' && !end.moduleFileLeft,
          'real time: Escape ends the show with status 0, the picture gone, nothing printed, no module file left',
          JSON.stringify(end));
}

// --- 4. a browser without audio worklets, or without WebAssembly -----------------
async function withoutSound() {
    const page = await startRealTime('delete window.AudioWorkletNode;');
    await page.waitFor(`quillmoor.scenes.some(s => s.name === 'EmblemSpinScene')`, 20000, 'the emblem scene without sound');
    const first = await page.evaluate('({at: performance.now(), music: quillmoor.musicPosition()})');
    await new Promise(resolve => setTimeout(resolve, 2000));
    const later = await page.evaluate(`({at: performance.now(), music: quillmoor.musicPosition(),
        message: document.getElementById('message').textContent})`);
    const rows = p => p.music.position * 64 + p.music.row;
    const rate = (rows(later) - rows(first)) / ((later.at - first.at) / 1000);
    check(/No sound: .*plays silently/.test(later.message) && Math.abs(rate / RowsPerSecond - 1) < 0.1,
          'without audio worklets: a message, and the music\'s timing followed silently',
          `"${later.message}", ${rate.toFixed(2)} rows a second`);
    // A tap of no length, its release right behind its press: the next Escape test still sees the press.
    await page.key('keyDown', 'Escape', 'Escape', 27);
    await page.key('keyUp', 'Escape', 'Escape', 27);
    await page.waitFor(`quillmoor.state === 'ended'`, 10000, 'the end after an Escape tap');
    check(await page.evaluate('quillmoor.exitStatus') === 0, 'an Escape tap of no length ends the show with status 0');
}

async function withoutWebAssembly() {
    const page = await open('', 'delete window.WebAssembly;');
    await page.waitFor(`window.quillmoor && quillmoor.state === 'failed'`, 20000, 'the page to give up');
    const shown = await page.evaluate(`({message: document.getElementById('message').textContent,
        start: document.getElementById('start').disabled})`);
    check(/cannot run WebAssembly/.test(shown.message) && shown.start,
          'without WebAssembly: a message and no start button', JSON.stringify(shown));
}

// --- 3. a whole show in real time ---------------------------------------------
async function wholeShow(pictures) {
    const page = await startRealTime();
    const positions = [];
    const sampling = setInterval(async () => {
        const now = await page.evaluate('({at: performance.now(), music: quillmoor.musicPosition()})').catch(() => null);
        if (now && now.music) positions.push(now);
    }, 500);
    for (const [name, seconds] of [['BackdropScene', 1], ['TitlePictureScene', 1.5], ['ZoomScene', 3], ['SunObjectScene', 3],
                                   ['Page 7', 2], ['FinaleScene', 5], ['ClosingFadeScene', 1]])
        await pictureInto(page, name, seconds, pictures);
    await page.waitFor(`quillmoor.state === 'ended'`, 30000, 'the end of the show');
    clearInterval(sampling);
    const end = await page.evaluate(`({status: quillmoor.exitStatus, console: quillmoor.console, scenes: quillmoor.scenes,
        shown: getComputedStyle(document.getElementById('picture')).visibility})`);
    const slogan = end.console.join('\n');
    check(end.status === 0 && (end.console.length === 1 || end.console.length === 2) && slogan.trim() !== '' && end.shown === 'hidden',
          'real time: the whole show ends with status 0 and a slogan in the console line', JSON.stringify(end.console));

    // The music's rows before position 17 (where two row delays stretch it) advance at the module's tempo.
    const early = positions.filter(p => p.music.position >= 1 && p.music.position <= 16);
    const first = early[0], last = early[early.length - 1];
    const rows = p => p.music.position * 64 + p.music.row;
    const rate = first && last && last.at > first.at ? (rows(last) - rows(first)) / ((last.at - first.at) / 1000) : 0;
    check(Math.abs(rate / RowsPerSecond - 1) < 0.01, `real time: music positions advance at ${RowsPerSecond.toFixed(3)} rows a second`,
          `${rate.toFixed(3)} rows a second over ${first ? ((last.at - first.at) / 1000).toFixed(1) : 0} s`);

    // Each scene starts when the listener hears the music the headless program's scene starts at.
    // A scene that runs a fixed number of frames (the finale) takes one refresh longer for
    // each retrace the show missed while held back, and a cue met by a sleep that overslept
    // comes that many whole refreshes late, as on a slow PC: the refreshes the show lost
    // before a scene (counted by its waits, none in the headless run) are allowed on top of the 3.
    // The closing fade starts when the finale's 21-frame cycle that first ends at position 36
    // ends: a show that lost refreshes may end a cycle earlier (see comparePictures), and its
    // closing fade then starts as many refreshes earlier as the finale ran frames fewer.
    const offsets = [], excess = [];
    for (let i = 0; i < Math.min(end.scenes.length, nativeScenes.length); ++i) {
        const cycleShift = end.scenes[i].name === 'ClosingFadeScene' && i > 0
            ? (end.scenes[i].retracesSeen - end.scenes[i - 1].retracesSeen) - (nativeScenes[i].refresh - nativeScenes[i - 1].refresh)
            : 0;
        offsets.push(Math.abs((end.scenes[i].musicFrame - nativeScenes[i].seconds * MixingRate) / FramesPerRefresh - cycleShift));
        excess.push(offsets[i] - end.scenes[i].lost);
    }
    const worst = Math.max(...excess);
    check(end.scenes.length === nativeScenes.length && worst <= 3,
          'real time: every scene starts within 3 refreshes (and those the show lost) of the headless start, by the music heard',
          `${end.scenes.length} scenes, worst ${worst.toFixed(2)} refreshes beyond those lost ` +
          `(offset/lost/skipped: ${offsets.map((o, i) => `${o.toFixed(1)}/${end.scenes[i].lost}/${end.scenes[i].skipped}`).join(' ')}); ` +
          `the heard estimate at the worst scene's start, ms: ` +
          JSON.stringify(end.scenes[excess.indexOf(worst)] && end.scenes[excess.indexOf(worst)].clock));

    // Each scene starts on the music the headless program's starts on: the position and row
    // the show read last. For a scene that starts on a cue that is the query that met it; for
    // one that follows a fixed number of frames without a query (the title picture after the
    // white-out, the closing pages after the fade to black) the cue before. Both exact, row
    // and all: every wait polls the music until its cue holds, and every scene loop reads it
    // at least once every two refreshes (28.5 ms, a text page), well within a row (56.4 ms),
    // so the first answer that meets a cue is in the row the cue names, as in the headless
    // run. The closing fade's row is the exception: the finale reads the music once every 21
    // frames (5.3 rows), so the row at which it sees position 36 is wherever its cycles
    // end, which its start within a refresh and every retrace the show missed move. The
    // position is exact there too: a cycle is far shorter than position 36.
    const RowByFinaleCycle = new Set(['ClosingFadeScene']);
    const differentMusic = nativeScenes.filter((native, i) => {
        const page = end.scenes[i];
        return !page || page.name !== native.name || !page.music || page.music.position !== native.music.position ||
               (!RowByFinaleCycle.has(native.name) && page.music.row !== native.music.row);
    });
    check(nativeScenes.length > 0 && end.scenes.length === nativeScenes.length && differentMusic.length === 0,
          'real time: every scene starts on the headless music position and row (the closing fade: its position)',
          `${end.scenes.length} scenes, headless ${nativeScenes.length}; ` + (differentMusic.length ? differentMusic.map(native => {
              const page = end.scenes[nativeScenes.indexOf(native)];
              return `${native.name}: page ${page ? `${page.name} ${musicText(page.music)}` : 'none'}, ` +
                     `headless ${musicText(native.music)}`;
          }).join('; ') : `page ${end.scenes.map(s => musicText(s.music)).join(' ')}`));
}

// --- the title card's photosensitivity warning and gentle switch ---------------------
// The switch is off unless the browser reports that its user prefers reduced motion
// (here told so by a stand-in matchMedia); as the show starts the card goes away and
// the show is presented gently, still drawing its pictures.
async function gentleSwitch() {
    const reduced = `window.matchMedia = query => ({matches: query === '(prefers-reduced-motion: reduce)', media: query,
        addListener() {}, removeListener() {}, addEventListener() {}, removeEventListener() {}});`;
    for (const [beforeLoad, wanted] of [['', false], [reduced, true]]) {
        const page = await startRealTimeQuietly(beforeLoad);
        const card = await page.evaluate(`({warning: /Photosensitivity warning/.test(document.getElementById('gentle-card').textContent),
            on: document.getElementById('gentle').checked})`);
        check(card.warning && card.on === wanted, `title card: warns, and the gentle switch is ${wanted ? 'on' : 'off'}` +
              ` when reduced motion is ${wanted ? '' : 'not '}asked for`, JSON.stringify(card));
        if (wanted) {
            // Each sampled refresh with whether its presented picture changed and the
            // displays the gentle presentation had converted by then.
            await page.evaluate(`window.gentleRecords = [];
                const sampled = quillmoor.refreshSampled.bind(quillmoor);
                quillmoor.refreshSampled = (number, lateMs, changed, seen) => {
                    sampled(number, lateMs, changed, seen);
                    gentleRecords.push({number, changed, conversions: _WebGentleConversions()});
                };`);
            await page.click('#start');
            // Into the emblem scene, which tests Escape every frame: Escape then ends it.
            await page.waitFor(`quillmoor.scenes.length > 1 && performance.now() - quillmoor.startedAt > 4500`, 30000,
                               'the gentle show\'s emblem scene');
            gentleSettledBackdrop(await page.evaluate('gentleRecords'));
            const shown = await page.evaluate(`({hidden: document.getElementById('gentle-card').hidden,
                lit: quillmoor.isNonBlack(), state: quillmoor.state})`);
            check(shown.hidden && shown.lit && shown.state === 'running',
                  'title card: goes as the gentle show starts, which draws its pictures', JSON.stringify(shown));
            await page.key('keyDown', 'Escape', 'Escape', 27);
            await page.waitFor(`quillmoor.state === 'ended'`, 10000, 'the gentle show\'s end after Escape');
            await page.key('keyUp', 'Escape', 'Escape', 27);
        }
    }
}

// The backdrop holds still for seconds before the emblem's cue: once its gentle
// picture has settled, the page converts it no more.
function gentleSettledBackdrop(records) {
    const emblem = nativeScenes.find(scene => scene.name === 'EmblemSpinScene').refresh;
    const backdrop = records.filter(r => r.number >= 0 && r.number < emblem);
    const lastChange = backdrop.findLastIndex(r => r.changed);
    const settled = backdrop.slice(lastChange);
    const converted = settled.length ? settled[settled.length - 1].conversions - settled[0].conversions : -1;
    check(lastChange >= 0 && settled.length > emblem / 2 && converted === 0,
          'gentle: the backdrop\'s settled picture is not converted again while the display holds still',
          `last change at refresh ${lastChange >= 0 ? backdrop[lastChange].number : 'none'}, then ${settled.length - 1} ` +
          `refreshes sampled up to ${emblem - 1} with ${converted} conversions`);
}

async function startRealTimeQuietly(beforeLoad) {
    const page = await open('', beforeLoad);
    await page.waitFor(`quillmoor.state === 'ready'`, 30000, 'the start button');
    return page;
}

// --- the pictures against the headless program's --------------------------------
// Each picture is the headless refresh as many frames into the same scene, counted
// from the scene's first new picture (when that comes depends on how the scene's first
// query waits for the music, which the page and the headless program do differently):
// the retrace starts the show saw between them, one a refresh in the headless run. A
// retrace the show missed (its thread held back past a pulse, whether or not the page
// sampled that refresh) is a frame it drew later, as on a slow PC. Equal in every pixel. The text page is page 7, whose
// wave starts from the interlude's fresh phase: pages 1 to 6 carry theirs from the
// title reveal, which ends on a cue checked every frame, so in real time it may run a
// frame longer or shorter than the headless run, and the pages' wave (two frames a
// step) then shows phases that run never shows. The closing fade dims by the music's row, not
// by its frames: its picture is the headless one at the same music position, two
// refreshes either way (one for the sampling, one because in real time the show reads
// the music a few milliseconds after the pulse, on the virtual clock at the pulse). Its
// picture is the finale's last, under the ramp of the finale's last cycle: the finale
// ends on the first 21-frame cycle that ends at position 36, and a show that lost
// refreshes to being held back may end a cycle earlier, as on a slow PC, under another
// ramp. Then the picture is not the headless one; the finale must then have run a
// whole number of cycles more or fewer.
function comparePictures(pictures) {
    const refreshAtMusicFrame = frame => Math.max(0, Math.round(frame / FramesPerRefresh) - 1);
    // Refresh 0 is new: before it the display is the cleared start, never sampled,
    // and the backdrop is drawn within the first pulse (the show's first query
    // answers at once).
    const nativeFirstChange = i => {
        let n = nativeScenes[i].refresh;
        while (n > 0 && n < nativeHashes.length && nativeHashes[n] === nativeHashes[n - 1]) ++n;
        return n;
    };
    const ByMusic = new Set(['ClosingFadeScene']), NearMusic = [0, -1, 1, -2, 2], FinaleCycle = 21;
    const Around = [-1, 1, -2, 2, -3, 3, -4, 4, -5, 5, -6, 6];  // only to tell how far off a picture is
    const wanted = new Set();
    for (const p of pictures) {
        const from = p.name, start = p.scene;
        p.start = start;
        p.sceneProblem = start < 0 || !nativeScenes[start] || nativeScenes[start].name !== from
            ? `the page's scene ${start} (${from}) is not the headless one (${nativeScenes[start] && nativeScenes[start].name})`
            : !ByMusic.has(p.name) && !p.scenes[start].firstChange ? `no new picture in ${from} before the picture was taken` : '';
        if (!p.sceneProblem && ByMusic.has(p.name) && start > 0) {
            const page = p.scenes[start].retracesSeen - p.scenes[start - 1].retracesSeen;
            const native = nativeScenes[start].refresh - nativeScenes[start - 1].refresh;
            p.finale = `the finale ran ${page} frames, the headless one ${native}; `;
            if (page !== native) p.otherCycle = {page, native, lost: p.scenes[start].lost};
        }
        for (const t of p.tries) {
            if (p.sceneProblem || !t.refresh) continue;
            if (ByMusic.has(p.name)) {
                t.target = refreshAtMusicFrame(t.refresh.musicFrame);
                t.from = `by the music heard, frame ${t.refresh.musicFrame}`;
            } else {
                const anchor = p.scenes[start].firstChange;
                t.target = nativeFirstChange(start) + (t.refresh.retracesSeen - anchor.retracesSeen);
                t.from = `${from}'s first new picture at page refresh ${anchor.refresh} (${anchor.skipped} skipped, ` +
                         `${anchor.retracesSeen} retraces seen), headless ${nativeFirstChange(start)}`;
            }
            t.allowed = ByMusic.has(p.name) ? NearMusic : [0];
            for (const d of [0, ...Around]) if (t.target + d >= 0) wanted.add(t.target + d);
        }
    }
    const dir = path.join(work, 'refreshes');
    fs.mkdirSync(dir);
    if (wanted.size) runHeadless(['--png-dir', dir, ...[...wanted].flatMap(n => ['--refresh', String(n)])]);
    const native = new Map();
    const headlessPicture = n => {
        if (!native.has(n)) native.set(n, readRgbPng(path.join(dir, `refresh-${String(n).padStart(6, '0')}.png`)).rgb);
        return native.get(n);
    };
    for (const p of pictures) {
        if (p.sceneProblem) {
            check(false, `real time: ${p.name} shows the headless picture as far into the scene`, p.sceneProblem);
            continue;
        }
        if (p.otherCycle) {
            const {page, native, lost} = p.otherCycle;
            check(Math.abs(native - page) % FinaleCycle === 0,
                  `real time: ${p.name} follows a finale a whole number of cycles off the headless one`,
                  `the finale ran ${page} frames, the headless one ${native}, the show lost ${lost} refreshes before ` +
                  `${p.name}: its picture has another cycle's ramp and is not compared`);
            continue;
        }
        const seen = p.tries.map(t => {
            if (!t.refresh) return {lit: 0, detail: 'no refresh presented yet'};
            const rgba = Buffer.from(t.rgba, 'base64');
            let lit = 0;
            for (let i = 0; i < rgba.length; i += 4) if (rgba[i] | rgba[i + 1] | rgba[i + 2]) ++lit;
            const equalShare = n => {
                const rgb = headlessPicture(n);
                let equal = 0;
                for (let i = 0, j = 0; i < rgba.length; i += 4, j += 3)
                    if (rgba[i] === rgb[j] && rgba[i + 1] === rgb[j + 1] && rgba[i + 2] === rgb[j + 2]) ++equal;
                return equal / (320 * 400);
            };
            const equalAt = [0, ...Around].filter(d => wanted.has(t.target + d) && equalShare(t.target + d) === 1);
            const exact = equalAt.some(d => t.allowed.includes(d));
            return {lit: lit / (320 * 400), exact,
                    detail: `page refresh ${t.refresh.number} (${t.refresh.skipped} skipped, ${t.refresh.retracesSeen} retraces seen ` +
                            `so far; ${t.from}): ` +
                            `headless refresh ${t.target}, ${(100 * equalShare(t.target)).toFixed(1)} % of pixels equal, ` +
                            (equalAt.length ? `equal at ${equalAt.map(d => (d >= 0 ? '+' : '') + d).join(' ')}` : 'none near it equal') +
                            `, ${(100 * lit / (320 * 400)).toFixed(0)} % lit`};
        });
        check(seen.every(s => s.exact) && seen.some(s => s.lit > 0.01),
              `real time: ${p.name} shows the headless picture as far into the scene`,
              (p.finale || '') + seen.map(s => s.detail).join('; '));
    }
}

// --- 5. the viewer's controls ------------------------------------------------------
// What the viewer sees: the refresh on screen, paused or not, a seek under way.
function viewerState(page) {
    return page.evaluate(`({sampled: quillmoor.sampled && quillmoor.sampled.number, paused: QuillmoorViewer.paused,
        target: QuillmoorViewer.target, state: quillmoor.state})`);
}

// Presses and releases a key of the viewer's, then waits until the page shows where it went.
async function viewerKey(page, code, key, keyCode) {
    await page.key('rawKeyDown', code, key, keyCode);
    await page.key('keyUp', code, key, keyCode);
    return settled(page);
}

// The seek under way is presented (or there was none), and the page has sampled a refresh.
async function settled(page) {
    await page.waitFor('QuillmoorViewer.target < 0 && quillmoor.sampled', 20000, 'the seek to be presented');
    return viewerState(page);
}

// The picture on the canvas while paused, with the refresh it is, for the exact comparison
// (a seek's target), or to stay as it is (a pause of the live show, which keeps its picture).
async function heldPicture(page, what, held, seek = true) {
    const state = await viewerState(page);
    const picture = await page.evaluate('quillmoor.picture()');
    if (seek) held.push({what, refresh: state.sampled, rgba: picture.rgba});
    return {...state, rgba: picture.rgba};
}

// The refresh on screen `seconds` after refresh `from`'s start (the rule's own arithmetic).
function refreshAfterSeconds(from, seconds) {
    return Math.min(nativeHashes.length - 1, Math.floor((from * TicksPerRefresh + seconds * DotClockHz) / TicksPerRefresh));
}

async function viewerKeys(held) {
    const page = await startRealTime();
    await page.waitFor(`quillmoor.scenes.some(s => s.name === 'EmblemSpinScene') &&
                        quillmoor.sampled.number > quillmoor.scenes[1].refresh + 70`, 30000, 'a second into the emblem scene');
    await viewerKey(page, 'Space', ' ', 32);
    const paused = await heldPicture(page, 'the pause', held, false);
    await new Promise(resolve => setTimeout(resolve, 700));
    const later = await heldPicture(page, 'the pause, 0.7 s on', held, false);
    const sound = await page.waitFor(`QuillmoorMusic.context && QuillmoorMusic.context.state === 'suspended' && 'suspended'`,
                                     5000, 'the sound to stop').catch(() => 'not suspended');
    check(paused.paused && later.paused && later.sampled === paused.sampled && later.rgba === paused.rgba &&
          sound === 'suspended', 'viewer: Space pauses on the refresh shown, whose picture stays, and the sound stops',
          `refresh ${paused.sampled}, 0.7 s later ${later.sampled}, the same picture: ${later.rgba === paused.rgba}, sound ${sound}`);
    const step = await viewerKey(page, 'Period', '.', 190);
    await heldPicture(page, 'a step', held);
    const back = await viewerKey(page, 'Comma', ',', 188);
    await heldPicture(page, 'a step back', held);
    check(step.paused && step.sampled === paused.sampled + 1 && back.paused && back.sampled === paused.sampled,
          'viewer: "." shows the next refresh and "," the one before, still paused', JSON.stringify({step, back}));
    const next = nativeScenes.find(s => s.refresh > back.sampled);
    const scene = await viewerKey(page, 'PageDown', 'PageDown', 34);
    await heldPicture(page, `the start of ${next.name}`, held);
    const replayed = await page.evaluate('quillmoor.scenes.map(s => s.name + "@" + s.refresh).join(", ")');
    const wantedScenes = nativeScenes.filter(s => s.refresh <= next.refresh).map(s => `${s.name}@${s.refresh}`).join(', ');
    check(scene.paused && scene.sampled === next.refresh && replayed === wantedScenes,
          `viewer: Page Down goes to ${next.name}'s first refresh, its scenes replayed on the headless refreshes`,
          `${JSON.stringify(scene)}; scenes ${replayed}; headless ${wantedScenes}`);
    // Resumed: the next refresh and on, live; the music heard is the music at the refresh shown.
    const resumed = await viewerKey(page, 'Space', ' ', 32);
    await page.waitFor(`quillmoor.sampled.number > ${next.refresh + 140} && QuillmoorMusic.musicFrame() >= 0`, 20000,
                       'two seconds of the show after the resume');
    const playing = await page.evaluate(`({sampled: quillmoor.sampled, music: QuillmoorMusic.musicFrame(),
        context: QuillmoorMusic.context.state})`);
    const off = (playing.sampled.musicFrame - playing.sampled.number * FramesPerRefresh) / FramesPerRefresh;
    check(!resumed.paused && resumed.sampled >= next.refresh + 1 && playing.context === 'running' && Math.abs(off) <= 3,
          'viewer: Space resumes, the music heard within 3 refreshes of the refresh shown',
          `${JSON.stringify(resumed)}; refresh ${playing.sampled.number}, music ${off.toFixed(2)} refreshes off`);
    // Escape while paused ends the show at once, nothing printed.
    await viewerKey(page, 'Space', ' ', 32);
    await page.key('rawKeyDown', 'Escape', 'Escape', 27);
    await page.key('keyUp', 'Escape', 'Escape', 27);
    await page.waitFor(`quillmoor.state === 'ended'`, 5000, 'the end after Escape while paused');
    const end = await page.evaluate('({status: quillmoor.exitStatus, console: quillmoor.console})');
    check(end.status === 0 && end.console.length === 0, 'viewer: Escape while paused ends the show, nothing printed',
          JSON.stringify(end));
}

async function viewerTouchAndBar(held) {
    const page = await startRealTime();
    await page.waitFor(`quillmoor.scenes.some(s => s.name === 'EmblemSpinScene')`, 30000, 'the emblem scene');
    // The start button's click showed the bar for a moment; untouched since, it goes.
    const barShown = `getComputedStyle(document.getElementById('bar')).opacity === '1'`;
    const untouched = await page.waitFor(`getComputedStyle(document.getElementById('bar')).opacity === '0' && '0'`, 10000,
                                         'the bar to go').catch(() => 'shown');
    // A tap on the picture pauses.
    const touch = async (type, x, y) => page.send('Input.dispatchTouchEvent',
        {type, touchPoints: type === 'touchEnd' ? [] : [{x, y}]});
    await touch('touchStart', 400, 300);
    await touch('touchEnd', 400, 300);
    const tapped = await settled(page);
    const shown = await page.waitFor(barShown, 5000, 'the bar').catch(() => false);
    check(untouched === '0' && tapped.paused && shown,
          'viewer: the bar is hidden while the show plays untouched; a tap pauses and shows it',
          `opacity ${untouched} before; ${JSON.stringify(tapped)}`);
    // A swipe to the right: five seconds on, still paused.
    await touch('touchStart', 200, 300);
    for (const x of [300, 450, 600]) await touch('touchMove', x, 305);
    await touch('touchEnd', 600, 305);
    const swiped = await settled(page);
    await heldPicture(page, 'a swipe', held);
    const five = refreshAfterSeconds(tapped.sampled, 5);
    check(swiped.paused && swiped.sampled === five, 'viewer: a swipe to the right goes five seconds on',
          `${JSON.stringify(swiped)}, wanted refresh ${five}`);
    // The bar: the scene under the pointer is named; a click seeks where it is.
    const zoom = nativeScenes.find(s => s.name === 'ZoomScene');
    const at = await page.evaluate(`(() => { const r = document.getElementById('seek').getBoundingClientRect();
        const x = Math.round(r.left + r.width * ${zoom.refresh + 20} / QuillmoorSceneTable.lastRefresh);
        return {x, y: Math.round(r.top + r.height / 2),
                refresh: Math.round((x - r.left) / r.width * QuillmoorSceneTable.lastRefresh)}; })()`);
    await page.send('Input.dispatchMouseEvent', {type: 'mouseMoved', x: at.x, y: at.y});
    const named = await page.evaluate(`document.getElementById('seek-name').textContent`);
    for (const type of ['mousePressed', 'mouseReleased'])
        await page.send('Input.dispatchMouseEvent', {type, x: at.x, y: at.y, button: 'left', clickCount: 1});
    const clicked = await settled(page);
    const value = await page.evaluate(`Number(document.getElementById('seek').getAttribute('aria-valuenow'))`);
    await heldPicture(page, 'a click on the bar', held);
    const marks = await page.evaluate(`document.querySelectorAll('#seek-marks .seek-mark').length`);
    const distinct = new Set(nativeScenes.map(s => s.refresh)).size;
    check(/^ZoomScene/.test(named) && marks === distinct && clicked.paused && clicked.sampled === at.refresh &&
          value === at.refresh,
          'viewer: the bar marks every scene start, names the scene under the pointer and seeks where it is clicked',
          `named "${named}", ${marks} marks of ${distinct}, ${JSON.stringify(clicked)}, bar at ${value}, clicked at ${at.refresh}`);
    await page.key('rawKeyDown', 'Escape', 'Escape', 27);
    await page.key('keyUp', 'Escape', 'Escape', 27);
    await page.waitFor(`quillmoor.state === 'ended'`, 5000, 'the end after Escape while paused');
}

// Each picture held by a control is the headless refresh it says it is, in every pixel.
function compareHeldPictures(held) {
    if (!held.length) return;
    const dir = path.join(work, 'held');
    fs.mkdirSync(dir);
    const refreshes = [...new Set(held.filter(h => h.refresh >= 0).map(h => h.refresh))];
    runHeadless(['--png-dir', dir, ...refreshes.flatMap(n => ['--refresh', String(n)])]);
    for (const h of held) {
        const rgba = Buffer.from(h.rgba, 'base64');
        const rgb = readRgbPng(path.join(dir, `refresh-${String(h.refresh).padStart(6, '0')}.png`)).rgb;
        let equal = 0, lit = 0;
        for (let i = 0, j = 0; i < rgba.length; i += 4, j += 3) {
            if (rgba[i] === rgb[j] && rgba[i + 1] === rgb[j + 1] && rgba[i + 2] === rgb[j + 2]) ++equal;
            if (rgba[i] | rgba[i + 1] | rgba[i + 2]) ++lit;
        }
        check(equal === 320 * 400 && lit > 0, `viewer: the picture after ${h.what} is headless refresh ${h.refresh}`,
              `${(100 * equal / (320 * 400)).toFixed(2)} % of pixels equal, ${(100 * lit / (320 * 400)).toFixed(0)} % lit`);
    }
}
