// Chromium driven through the DevTools protocol over a pipe (--remote-debugging-pipe:
// JSON messages ended by a NUL byte on file descriptors 3 and 4), so no WebSocket
// library is needed. Headless, with a new empty profile, no network of its own.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

// The browser: $CHROMIUM when set, else chromium (or chromium-browser) on the PATH.
export function findChromium() {
    if (process.env.CHROMIUM) return process.env.CHROMIUM;
    for (const dir of (process.env.PATH || '').split(':'))
        for (const name of ['chromium', 'chromium-browser'])
            if (dir && fs.existsSync(path.join(dir, name))) return path.join(dir, name);
    throw new Error('no Chromium found: install Debian\'s chromium or set CHROMIUM to the browser');
}

export async function launchBrowser(extraArgs = []) {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'quillmoor-chromium-'));
    const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                  '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`,
                  '--remote-debugging-pipe', '--window-size=1024,768', ...extraArgs];
    // Chromium's sandbox refuses to run as root; the project's users are not root.
    if (process.getuid?.() === 0) args.push('--no-sandbox');
    // Its own process group, so that closing it leaves none of its helpers behind.
    const child = spawn(findChromium(), args, {stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'], detached: true});
    let log = '';
    child.stderr.on('data', data => { log = (log + data).slice(-20000); });
    const exited = new Promise(resolve => child.on('exit', resolve));
    const toBrowser = child.stdio[3], fromBrowser = child.stdio[4];
    let nextId = 1, received = Buffer.alloc(0);
    const pending = new Map(), listeners = new Set();
    fromBrowser.on('data', data => {
        received = Buffer.concat([received, data]);
        for (let end; (end = received.indexOf(0)) >= 0;) {
            const message = JSON.parse(received.subarray(0, end).toString());
            received = received.subarray(end + 1);
            const waiting = pending.get(message.id);
            if (waiting) {
                pending.delete(message.id);
                if (message.error) waiting.reject(new Error(`${waiting.method}: ${message.error.message}`));
                else waiting.resolve(message.result);
            } else {
                for (const listener of listeners) listener(message);
            }
        }
    });
    const send = (method, params = {}, sessionId = undefined) => new Promise((resolve, reject) => {
        const id = nextId++;
        pending.set(id, {resolve, reject, method});
        toBrowser.write(JSON.stringify({id, method, params, ...(sessionId ? {sessionId} : {})}) + '\0');
    });
    child.on('exit', () => { for (const w of pending.values()) w.reject(new Error('Chromium ended:\n' + log)); });
    return {
        child, send, listeners,
        log: () => log,
        async close() {
            try { await Promise.race([send('Browser.close'), exited]); } catch { /* already gone */ }
            if (child.exitCode === null && child.signalCode === null) child.kill('SIGKILL');
            await exited;
            try { process.kill(-child.pid, 'SIGKILL'); } catch { /* the group is gone already */ }
            fs.rmSync(profile, {recursive: true, force: true, maxRetries: 10, retryDelay: 100});
        },
    };
}

// A new tab at `url`; its console lines and uncaught errors go to `onLog`.
// `beforeLoad`, when given, is script run in the page before any of its own.
export async function openPage(browser, url, onLog = () => {}, beforeLoad = '') {
    const {targetId} = await browser.send('Target.createTarget', {url: 'about:blank'});
    const {sessionId} = await browser.send('Target.attachToTarget', {targetId, flatten: true});
    const send = (method, params) => browser.send(method, params, sessionId);
    browser.listeners.add(message => {
        if (message.sessionId !== sessionId) return;
        if (message.method === 'Runtime.consoleAPICalled')
            onLog(message.params.args.map(a => a.value ?? a.description).join(' '));
        if (message.method === 'Runtime.exceptionThrown')
            onLog('uncaught: ' + (message.params.exceptionDetails.exception?.description || message.params.exceptionDetails.text));
    });
    await send('Runtime.enable');
    await send('Page.enable');
    if (beforeLoad) await send('Page.addScriptToEvaluateOnNewDocument', {source: beforeLoad});
    await send('Page.navigate', {url});
    const page = {
        send,
        async evaluate(expression) {
            const answer = await send('Runtime.evaluate', {expression, awaitPromise: true, returnByValue: true});
            if (answer.exceptionDetails)
                throw new Error(`${expression}: ${answer.exceptionDetails.exception?.description || answer.exceptionDetails.text}`);
            return answer.result.value;
        },
        // Polls `expression` until it is truthy; returns its value.
        async waitFor(expression, timeoutMs, what = expression) {
            const until = Date.now() + timeoutMs;
            for (;;) {
                const value = await page.evaluate(expression).catch(() => undefined);
                if (value) return value;
                if (Date.now() > until) throw new Error(`timed out after ${timeoutMs / 1000} s waiting for ${what}`);
                await new Promise(resolve => setTimeout(resolve, 50));
            }
        },
        async click(selector) {
            const at = await page.evaluate(`(() => { const r = document.querySelector(${JSON.stringify(selector)}).getBoundingClientRect();
                                                     return {x: r.x + r.width / 2, y: r.y + r.height / 2}; })()`);
            for (const type of ['mousePressed', 'mouseReleased'])
                await send('Input.dispatchMouseEvent', {type, x: at.x, y: at.y, button: 'left', clickCount: 1});
        },
        async key(type, code, key, keyCode) {
            await send('Input.dispatchKeyEvent', {type, code, key, windowsVirtualKeyCode: keyCode, nativeVirtualKeyCode: keyCode});
        },
        async screenshot(file) {
            const {data} = await send('Page.captureScreenshot', {format: 'png'});
            fs.writeFileSync(file, Buffer.from(data, 'base64'));
        },
    };
    return page;
}
