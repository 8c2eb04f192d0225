// The web page's figures: the size of its files (raw and gzip-compressed), the time
// from loading the page to the start button and from the click to the first picture
// (on a throttled 2 Mbit/s link and unthrottled),
// and the processor time Chromium's processes (all of them: browser, renderer,
// audio, compositing) use per second of show in real time. Compare the last with
// bench/measure/measure_cpu.sh, which measures the desktop program the same way.
// Usage: node bench/web_page_bench.mjs [build/web/page] [seconds of show, default 30]
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

import {launchBrowser, openPage} from '../tests/web/devtools.mjs';
import {serveDirectory} from '../tests/web/static_server.mjs';

const page = path.resolve(process.argv[2] || 'build/web/page');
const seconds = Number(process.argv[3] || 30);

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
    await tab.click('#start');
    await tab.waitFor('quillmoor.firstPictureAt > 0', 30000, 'the first picture');
    await new Promise(resolve => setTimeout(resolve, 3000));  // past the start-up
    const before = treeTicks(browser.child.pid), start = Date.now();
    await new Promise(resolve => setTimeout(resolve, seconds * 1000));
    const after = treeTicks(browser.child.pid), elapsed = (Date.now() - start) / 1000;
    const used = (total(after) - total(before)) / ticksPerSecond;
    const state = await tab.evaluate('({scene: quillmoor.scene, warnings: quillmoor.warnings})');
    console.log(`Chromium (headless, software compositing), ${elapsed.toFixed(1)} s of show up to ${state.scene}` +
                `${state.warnings.length ? ' (' + state.warnings.join('; ') + ')' : ''}:`);
    console.log(`CPU seconds per second of show: ${(used / elapsed).toFixed(4)} (user + system, all of Chromium's processes, ` +
                `${os.cpus().length} cores)`);
    for (const type of Object.keys(after).sort())
        console.log(`  ${type.padEnd(34)} ${((after[type] - (before[type] || 0)) / ticksPerSecond / elapsed).toFixed(4)}`);
} finally {
    await browser.close();
    await server.close();
}
