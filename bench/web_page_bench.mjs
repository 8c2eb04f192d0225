// The web page's figures: the size of its files (raw and gzip-compressed), the time
// from loading the page to the start button and from the click to the first picture
// (on a throttled 2 Mbit/s link and unthrottled),
// and the processor time Chromium's processes (all of them: browser, renderer,
// audio, compositing) use per second of show in real time, with the page's wakes
// (the show's sleeps that ended) and the renderer's context switches per second;
// then, over the same stretch of show, the desktop program in a window of the same
// size on a virtual display (Xvfb, SDL's dummy sound) measured the same way, with
// the X server's share, and the ratio of the two. Chromium's figures are also given by
// thread (the renderer's main thread, its audio worklet, the software compositor).
// Usage: node bench/web_page_bench.mjs [build/web/page] [seconds of show, default 30]
//        [desktop program, default build/release/quillmoor-intro] [--gentle]
// --gentle measures the gentle presentation: the title card's switch on, and the
// desktop program with --gentle.
import {spawn} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

import {launchBrowser, openPage} from '../tests/web/devtools.mjs';
import {serveDirectory} from '../tests/web/static_server.mjs';

const gentle = process.argv.includes('--gentle');
const positional = process.argv.slice(2).filter(a => a !== '--gentle');
const page = path.resolve(positional[0] || 'build/web/page');
const seconds = Number(positional[1] || 30);
const desktop = path.resolve(positional[2] || 'build/release/quillmoor-intro');

let rawTotal = 0, gzipTotal = 0;
console.log('page files (raw bytes, gzip -9 bytes):');
for (const name of fs.readdirSync(page).sort()) {
    const bytes = fs.readFileSync(path.join(page, name));
    const gzip = zlib.gzipSync(bytes, {level: 9}).length;
    rawTotal += bytes.length;
    gzipTotal += gzip;
    console.log(`  ${name.padEnd(36)} ${String(bytes.length).padStart(9)} ${String(gzip).padStart(9)}`);
}
console.log(`  ${'all'.padEnd(36)} ${String(rawTotal).padStart(9)} ${String(gzipTotal).padStart(9)}`);

// User + system clock ticks of `pid` and all its descendants, in total and by
// Chromium's process type (--type=renderer, gpu-process, utility: audio, ...).
const ticksPerSecond = 100;  // USER_HZ on Linux
function processType(pid) {
    try {
        const args = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').split(/[\0 ]/);  // Chromium rewrites its title with spaces
        const type = (args.find(a => a.startsWith('--type=')) || '--type=browser').slice(7);
        const service = (args.find(a => a.startsWith('--utility-sub-type=')) || '').replace(/^.*\./, '');
        return service ? `${type} (${service})` : type;
    } catch { return 'gone'; }
}
function treeTicks(root) {
    const stats = [];
    for (const entry of fs.readdirSync('/proc')) {
        if (!/^\d+$/.test(entry)) continue;
        try {
            const fields = fs.readFileSync(`/proc/${entry}/stat`, 'utf8').replace(/^.*\) /, '').split(' ');
            stats.push({pid: Number(entry), ppid: Number(fields[1]), ticks: Number(fields[11]) + Number(fields[12])});
        } catch { /* gone meanwhile */ }
    }
    const inTree = new Set([root]);
    for (let grew = true; grew;) {
        grew = false;
        for (const s of stats) if (!inTree.has(s.pid) && inTree.has(s.ppid)) { inTree.add(s.pid); grew = true; }
    }
    const byType = {};
    for (const s of stats.filter(s => inTree.has(s.pid))) {
        const type = processType(s.pid);
        byType[type] = (byType[type] || 0) + s.ticks;
    }
    return byType;
}
const total = byType => Object.values(byType).reduce((a, b) => a + b, 0);
// The same by thread: "process type: thread name" (the renderer's main thread is
// "renderer: chromium", the audio worklet's "Realtime AudioW...", the software
// compositing "gpu-process: VizCompositorTh"), so that a figure says what costs.
function threadTicks(root) {
    const byThread = {};
    for (const entry of fs.readdirSync('/proc')) {
        if (!/^\d+$/.test(entry) || !inTree(root, Number(entry))) continue;
        const type = processType(entry);
        let tasks = [];
        try { tasks = fs.readdirSync(`/proc/${entry}/task`); } catch { continue; }
        for (const task of tasks) {
            try {
                const stat = fs.readFileSync(`/proc/${entry}/task/${task}/stat`, 'utf8');
                const name = stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')'));
                const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
                const key = `${type}: ${name}`;
                byThread[key] = (byThread[key] || 0) + Number(fields[11]) + Number(fields[12]);
            } catch { /* gone meanwhile */ }
        }
    }
    return byThread;
}
// Context switches (voluntary and not) of all threads of process `pid`.
function threadSwitches(pid) {
    let n = 0;
    try {
        for (const task of fs.readdirSync(`/proc/${pid}/task`)) {
            const status = fs.readFileSync(`/proc/${pid}/task/${task}/status`, 'utf8');
            for (const m of status.matchAll(/^(?:non)?voluntary_ctxt_switches:\s+(\d+)$/gm)) n += Number(m[1]);
        }
    } catch { /* gone meanwhile */ }
    return n;
}
// ... of all processes of `type` under `root`.
function switchesOf(root, type) {
    let n = 0;
    for (const entry of fs.readdirSync('/proc'))
        if (/^\d+$/.test(entry) && processType(entry) === type && inTree(root, Number(entry))) n += threadSwitches(entry);
    return n;
}
function inTree(root, pid) {
    for (let p = pid; p > 1;) {
        if (p === root) return true;
        try { p = Number(fs.readFileSync(`/proc/${p}/stat`, 'utf8').replace(/^.*\) /, '').split(' ')[1]); } catch { return false; }
    }
    return false;
}
const ticksOf = pid => {
    const fields = fs.readFileSync(`/proc/${pid}/stat`, 'utf8').replace(/^.*\) /, '').split(' ');
    return Number(fields[11]) + Number(fields[12]);
};
const sleep = ms => new Promise(resolve => setTimeout(resolve, ms));

// The desktop program over the same stretch of show: `skip` seconds in, then
// `seconds` measured; its own and the X server's processor time per second.
async function desktopRun(skip) {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'quillmoor-bench-'));
    const displayFile = path.join(dir, 'display');
    const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1024x768x24', '-nolisten', 'tcp', '-noreset'],
                       {stdio: ['ignore', 'ignore', 'ignore', fs.openSync(displayFile, 'w')]});
    try {
        for (let i = 0; i < 100 && !(fs.existsSync(displayFile) && fs.readFileSync(displayFile, 'utf8').trim()); ++i) await sleep(100);
        const display = ':' + fs.readFileSync(displayFile, 'utf8').trim();
        const env = {...process.env, DISPLAY: display, SDL_AUDIODRIVER: 'dummy'};
        delete env.WAYLAND_DISPLAY;
        delete env.SDL_VIDEODRIVER;
        const show = spawn(desktop, ['--window', '1024x768', '--no-warning', ...(gentle ? ['--gentle'] : [])],
                           {cwd: dir, env, stdio: 'ignore'});
        await sleep(skip * 1000);
        const before = {show: ticksOf(show.pid), x: ticksOf(xvfb.pid), switches: threadSwitches(show.pid), at: Date.now()};
        await sleep(seconds * 1000);
        const after = {show: ticksOf(show.pid), x: ticksOf(xvfb.pid), switches: threadSwitches(show.pid), at: Date.now()};
        show.kill('SIGTERM');
        await new Promise(resolve => show.on('exit', resolve));
        const elapsed = (after.at - before.at) / 1000;
        return {elapsed, show: (after.show - before.show) / ticksPerSecond / elapsed,
                x: (after.x - before.x) / ticksPerSecond / elapsed, switches: (after.switches - before.switches) / elapsed};
    } finally {
        xvfb.kill('SIGTERM');
        fs.rmSync(dir, {recursive: true, force: true});
    }
}

const server = await serveDirectory(page);
const browser = await launchBrowser();
try {
    // Load to start button and click to first picture, on a 2 Mbit/s link (20 ms each
    // way) and on the machine's own.
    for (const [what, link] of [['2 Mbit/s link', {offline: false, latency: 40, downloadThroughput: 250000, uploadThroughput: 250000}],
                                ['unthrottled', null]]) {
        const probe = await openPage(browser, 'about:blank');
        await probe.send('Network.enable');
        await probe.send('Network.setCacheDisabled', {cacheDisabled: true});
        if (link) await probe.send('Network.emulateNetworkConditions', link);
        await probe.send('Page.navigate', {url: server.url + 'index.html'});
        await probe.waitFor(`window.quillmoor && quillmoor.state === 'ready'`, 120000, 'the start button');
        await probe.click('#start');
        await probe.waitFor('quillmoor.firstPictureAt > 0', 30000, 'the first picture');
        const t = await probe.evaluate('({ready: quillmoor.readyAt, clicked: quillmoor.clickedAt, picture: quillmoor.firstPictureAt})');
        console.log(`${what}: load to start button: ${t.ready.toFixed(0)} ms; click to first picture: ` +
                    `${(t.picture - t.clicked).toFixed(0)} ms`);
        await probe.key('keyDown', 'Escape', 'Escape', 27);
        await probe.send('Page.close').catch(() => {});
    }
    const tab = await openPage(browser, server.url + 'index.html');
    await tab.waitFor(`window.quillmoor && quillmoor.state === 'ready'`, 60000, 'the start button');
    await tab.evaluate(`document.getElementById('gentle').checked = ${gentle}`);
    await tab.click('#start');
    await tab.waitFor('quillmoor.firstPictureAt > 0', 30000, 'the first picture');
    await sleep(3000);  // past the start-up
    const skip = await tab.evaluate('(performance.now() - quillmoor.startedAt) / 1000');
    const wakes = () => tab.evaluate('QuillmoorTimer.fired');
    const threadsBefore = threadTicks(browser.child.pid);
    const before = treeTicks(browser.child.pid), wakesBefore = await wakes(), start = Date.now();
    const switchesBefore = switchesOf(browser.child.pid, 'renderer');
    await sleep(seconds * 1000);
    const after = treeTicks(browser.child.pid), wakesAfter = await wakes(), elapsed = (Date.now() - start) / 1000;
    const threadsAfter = threadTicks(browser.child.pid);
    const switchesAfter = switchesOf(browser.child.pid, 'renderer');
    const used = (total(after) - total(before)) / ticksPerSecond;
    const state = await tab.evaluate('({scene: quillmoor.scene, warnings: quillmoor.warnings})');
    await tab.key('keyDown', 'Escape', 'Escape', 27);
    console.log(`Chromium (headless, software compositing${gentle ? ', gentle' : ''}), ${elapsed.toFixed(1)} s of show from ${skip.toFixed(1)} s up to ${state.scene}` +
                `${state.warnings.length ? ' (' + state.warnings.join('; ') + ')' : ''}:`);
    console.log(`CPU seconds per second of show: ${(used / elapsed).toFixed(4)} (user + system, all of Chromium's processes, ` +
                `${os.cpus().length} cores)`);
    for (const type of Object.keys(after).sort())
        console.log(`  ${type.padEnd(34)} ${((after[type] - (before[type] || 0)) / ticksPerSecond / elapsed).toFixed(4)}`);
    // Threads of a process that ended meanwhile are not in the figures above either.
    const threads = Object.keys(threadsAfter).map(key => [key, (threadsAfter[key] - (threadsBefore[key] || 0)) / ticksPerSecond / elapsed])
        .filter(([, cpu]) => cpu >= 0.001).sort((a, b) => b[1] - a[1]);
    console.log('  by thread (0.001 or more):');
    for (const [key, cpu] of threads) console.log(`    ${key.padEnd(40)} ${cpu.toFixed(4)}`);
    console.log(`page wakes (the show's sleeps ended) per second: ${((wakesAfter - wakesBefore) / elapsed).toFixed(1)}; ` +
                `renderer context switches per second: ${((switchesAfter - switchesBefore) / elapsed).toFixed(0)}`);
    if (fs.existsSync(desktop)) {
        const d = await desktopRun(skip);
        console.log(`desktop program (${path.relative(process.cwd(), desktop)}, 1024x768 window on Xvfb, SDL's dummy sound), ` +
                    `the same ${d.elapsed.toFixed(1)} s of show:`);
        console.log(`CPU seconds per second of show: ${d.show.toFixed(4)} program, ${d.x.toFixed(4)} X server, ` +
                    `${(d.show + d.x).toFixed(4)} both; context switches per second: ${d.switches.toFixed(0)}`);
        console.log(`browser / desktop: ${(used / elapsed / (d.show + d.x)).toFixed(2)} times (program and X server), ` +
                    `${(used / elapsed / d.show).toFixed(2)} times (program alone)`);
    } else {
        console.log(`no desktop program at ${desktop}: build it (cmake --build --preset release) to measure it beside the page`);
    }
} finally {
    await browser.close();
    await server.close();
}
