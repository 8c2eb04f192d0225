// The page around the show: the start button (browsers allow sound only after a
// gesture), the canvas that presents the newest sampled refresh at the browser's
// own frame rate, full screen, the keys, the console line and the messages. Runs
// before the program's own code (it is the program's pre-js), so that a browser
// without WebAssembly gets a message instead of a blank page.
//
// ?test[&seed=N] runs the test mode: at once, without sound, on the virtual clock;
// the hash of every refresh and the scene starts are in window.quillmoor.test.

var QuillmoorPage = {
    state: 'loading',  // loading, ready, starting, running, ended, failed
    scene: '',
    scenes: [],        // {name, refresh, musicFrame, at, skipped: refreshes skipped before it,
                       //  firstChange: {refresh, skipped} of its first refresh with a new picture}
    console: [],
    warnings: [],
    exitStatus: null,
    sampled: null,     // the newest sampled refresh: {number, musicFrame, at, skipped}
    skipped: 0,        // refreshes never sampled: the page's thread was busy for a whole refresh
    presented: null,   // the refresh on the canvas now
    readyAt: -1,         // the page's clock when the start button could be clicked
    clickedAt: -1,       // ... when it was clicked
    firstPictureAt: -1,  // ... when the first picture that is not all black was drawn
    test: {enabled: false, seed: 0, hashes: [], done: false},
    wakeUp: null,

    noWebAssembly: 'This browser cannot run WebAssembly, which the show needs.',

    element(id) { return document.getElementById(id); },

    init() {
        const query = new URLSearchParams(location.search);
        this.test.enabled = query.has('test');
        this.test.seed = Number(query.get('seed') || 0) >>> 0;
        this.canvas = this.element('picture');
        this.context2d = this.canvas.getContext('2d', {alpha: false});
        this.image = this.context2d.createImageData(320, 400);
        this.channel = new MessageChannel();
        // A wake from a message task, not from the timer itself: timers set from
        // timers are held to 4 ms or more, which the retrace waits cannot afford.
        this.channel.port1.onmessage = () => {
            const wakeUp = this.wakeUp;
            this.wakeUp = null;
            if (wakeUp) wakeUp();
        };
        this.element('start').addEventListener('click', () => this.start());
        this.element('fullscreen').addEventListener('click', () => this.toggleFullScreen());
        addEventListener('keydown', event => this.key(event, 1));
        addEventListener('keyup', event => this.key(event, 0));
        addEventListener('resize', () => this.fit());
        document.addEventListener('fullscreenchange', () => this.fit());
        this.fit();
        if (typeof WebAssembly !== 'object') this.fail(this.noWebAssembly);
    },

    // The largest 4:3 rectangle in the stage, in whole device pixels where possible.
    fit() {
        const stage = this.element('stage');
        const width = stage.clientWidth, height = stage.clientHeight;
        const w = Math.floor(Math.min(width, height * 4 / 3)), h = Math.floor(w * 3 / 4);
        this.canvas.style.width = w + 'px';
        this.canvas.style.height = h + 'px';
    },

    ready() {
        if (this.state !== 'loading') return;
        this.state = 'ready';
        this.readyAt = performance.now();
        if (this.test.enabled) {
            this.element('start').hidden = true;
            this.run(['--test', String(this.test.seed)]);
            return;
        }
        const start = this.element('start');
        start.disabled = false;
        start.textContent = 'Start the show';
        start.focus();
    },

    async start() {
        if (this.state !== 'ready') return;
        this.state = 'starting';
        this.clickedAt = performance.now();
        this.element('start').hidden = true;
        await QuillmoorMusic.startSound();
        if (QuillmoorMusic.problem) this.message('No sound: ' + QuillmoorMusic.problem + '. The show plays silently.');
        this.run([]);
    },

    run(args) {
        this.state = 'running';
        this.startedAt = performance.now();
        if (!this.test.enabled) requestAnimationFrame(() => this.present());
        callMain(args);
    },

    // Each of the browser's frames shows the newest refresh the show's display sampled.
    present() {
        if (this.state !== 'running') return;
        const pixels = _WebTakeNewestPicture();
        if (pixels) {
            this.image.data.set(HEAPU8.subarray(pixels, pixels + 320 * 400 * 4));
            this.context2d.putImageData(this.image, 0, 0);
            this.presented = this.sampled;
            if (this.firstPictureAt < 0 && this.isNonBlack()) this.firstPictureAt = performance.now();
        }
        requestAnimationFrame(() => this.present());
    },

    isNonBlack() {
        const data = this.image.data;
        for (let i = 0; i < data.length; i += 4) if (data[i] | data[i + 1] | data[i + 2]) return true;
        return false;
    },

    sleep(ms, wakeUp) {
        this.wakeUp = wakeUp;
        if (ms <= 0) this.channel.port2.postMessage(0);
        else setTimeout(() => this.channel.port2.postMessage(0), Math.ceil(ms));
    },

    key(event, pressed) {
        if (this.state !== 'running' || this.test.enabled) return;
        if (event.ctrlKey || event.metaKey) return;  // the browser's own shortcuts
        event.preventDefault();
        const toggle = event.code === 'F11' || (event.altKey && (event.code === 'Enter' || event.code === 'NumpadEnter'));
        if (toggle) {
            if (pressed && !event.repeat) this.toggleFullScreen();
            return;
        }
        const stack = stackSave();
        const code = stackAlloc(64);
        stringToUTF8(event.code, code, 64);
        _WebKeyEvent(code, pressed);
        stackRestore(stack);
    },

    toggleFullScreen() {
        if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
        else if (this.element('stage').requestFullscreen)
            this.element('stage').requestFullscreen().catch(error => this.message('Full screen refused: ' + error.message));
    },

    graphicsMode(on) {
        this.canvas.style.visibility = on ? 'visible' : 'hidden';
        if (!on) {
            // The text screen is the console line under the picture.
            this.context2d.fillRect(0, 0, 320, 400);
            if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
        }
    },

    consoleLine(text) {
        this.console.push(text);
        this.element('console').textContent = this.console.join('\n');
    },

    warn(text) {
        this.warnings.push(text);
        console.warn('quillmoor: ' + text);
    },

    message(text) { this.element('message').textContent = text; },

    sceneStarted(name, refresh) {
        this.scene = name;
        this.scenes.push({name, refresh: refresh >= 0 ? refresh : (this.sampled ? this.sampled.number + 1 : 0),
                          musicFrame: QuillmoorMusic.musicFrame(), at: performance.now() - this.startedAt,
                          skipped: this.skipped, clock: QuillmoorMusic.clockDetail()});
    },

    // musicFrame: the music heard when the refresh's pulse started (the sample may come a little later).
    refreshSampled(number, lateMs, changed) {
        QuillmoorMusic.refreshSampled();
        if (this.sampled && number > this.sampled.number + 1) this.skipped += number - this.sampled.number - 1;
        const scene = this.scenes[this.scenes.length - 1];
        if (changed && scene && !scene.firstChange && number >= scene.refresh)
            scene.firstChange = {refresh: number, skipped: this.skipped};
        const heard = QuillmoorMusic.musicFrame();
        this.sampled = {number, musicFrame: heard < 0 ? -1 : Math.max(0, heard - Math.round(lateMs * 44.1)),
                        at: performance.now() - this.startedAt, skipped: this.skipped};
    },

    ended(status) {
        this.state = 'ended';
        this.exitStatus = status;
        this.test.done = this.test.enabled;
        if (status !== 0) this.message('The show ended with an error.');
    },

    // For the page's tests: the music position the show read last, or null.
    musicPosition() {
        const packed = this.state === 'loading' ? -1 : _WebShowMusicPosition();
        return packed < 0 ? null : {position: packed >> 8, row: packed & 255};
    },

    // For the page's tests: whether the temporary module file is in the in-memory file system.
    moduleFileLeft() { return FS.analyzePath('/ripperss.uck').exists; },

    // For the page's tests: the canvas's 320x400 RGBA pixels, base64, with the refresh they show.
    picture() {
        const bytes = this.context2d.getImageData(0, 0, 320, 400).data;
        let text = '';
        for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
        return {refresh: this.presented, skipped: this.skipped, rgba: btoa(text)};
    },

    fail(text) {
        if (this.state === 'failed') return;  // the first reason is the one to tell
        this.state = 'failed';
        const start = this.element('start');
        start.disabled = true;
        start.textContent = 'Cannot start';
        this.message(text);
    },
};
window.quillmoor = QuillmoorPage;

Module['noInitialRun'] = true;
Module['onRuntimeInitialized'] = () => QuillmoorPage.ready();
Module['print'] = text => console.log(text);
Module['printErr'] = text => console.warn(text);
Module['onAbort'] = what => QuillmoorPage.fail(
    typeof WebAssembly !== 'object' ? QuillmoorPage.noWebAssembly
    : location.protocol === 'file:' ? 'The page must be opened through a web server (see the README), not as a file.'
    : 'The show could not start: ' + what);
if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', () => QuillmoorPage.init());
else QuillmoorPage.init();
