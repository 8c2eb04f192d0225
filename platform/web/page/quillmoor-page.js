// The page around the show: the title card while everything loads (browsers allow
// sound only after a gesture, so the show starts on a button), the canvas that
// presents the newest sampled refresh at the browser's own frame rate, full screen,
// the keys, the messages and the end card. Runs before the program's own code (it
// is the program's pre-js), so that a browser without WebAssembly, or a page opened
// as a file, gets a message instead of a blank page. The cards, the scaling, the
// loading, the sleeps and the viewer's controls are page-cards.js, page-scale.js,
// page-loading.js, page-timer.js and page-viewer.js.
//
// ?test[&seed=N] runs the test mode: at once, without sound, on the virtual clock;
// the hash of every refresh and the scene starts are in window.quillmoor.test.
// ?painter=webgl scales the picture with WebGL instead of the 2D canvas.

var QuillmoorPage = {
    state: 'loading',  // loading, ready, starting, running, ended, failed
    scene: '',
    scenes: [],        // {name, refresh, musicFrame, at, skipped: refreshes skipped before it,
                       //  lost: refreshes the show lost to being held back before it,
                       //  retracesSeen: the retrace starts the show had seen by then,
                       //  music: {position, row} the show read last (its cue's query), or null,
                       //  firstChange: {refresh, skipped, retracesSeen} of its first refresh with a new picture}
    console: [],
    warnings: [],
    exitStatus: null,
    sampled: null,     // the newest sampled refresh: {number, musicFrame, at, skipped,
                       //  retracesSeen: the retrace starts the show had seen by then}
    skipped: 0,        // refreshes never sampled: the page's thread was busy for a whole refresh
    presented: null,   // the refresh on the canvas now
    readyAt: -1,         // the page's clock when the start button could be clicked
    clickedAt: -1,       // ... when it was clicked
    firstPictureAt: -1,  // ... when the first picture that is not all black was drawn
    runs: 0,             // shows started on this page (Watch again starts another)
    test: {enabled: false, seed: '0', hashes: [], done: false},
    wakeUp: null,
    controlKeys: new Set(),  // the keys down that were taken as the viewer's controls
    restarted: false,        // a seek started the program afresh: its target is not presented yet

    element(id) { return document.getElementById(id); },

    init() {
        const query = new URLSearchParams(location.search);
        this.test.enabled = query.has('test');
        this.test.seed = query.has('seed') ? query.get('seed') : '0';
        this.painter = QuillmoorScale.painter(this.element('picture'), query.get('painter') || '');
        this.canvas = this.painter.target;
        // The presented 320x400 RGBA picture itself, which the painter scales onto the canvas.
        this.pixels = new Uint8Array(320 * 400 * 4);
        this.element('start').addEventListener('click', () => this.start());
        this.element('again').addEventListener('click', () => this.again());
        this.element('fullscreen').addEventListener('click', () => this.toggleFullScreen());
        addEventListener('keydown', event => this.key(event, 1));
        addEventListener('keyup', event => this.key(event, 0));
        addEventListener('resize', () => this.fit());
        for (const name of ['fullscreenchange', 'webkitfullscreenchange']) document.addEventListener(name, () => this.fit());
        addEventListener('pointermove', () => this.pointerMoved());
        QuillmoorGentle.install();
        QuillmoorViewer.install();
        this.fit();
        QuillmoorLoading.onProgress = () => {
            const {loaded, total} = QuillmoorLoading.progress();
            QuillmoorCards.progress(loaded, total);
        };
        const fatal = QuillmoorLoading.fatalProblem();
        if (fatal) {
            this.fail(fatal);
            return;
        }
        this.loadMusic();
    },

    // The music module and, where the page can have sound, the audio worklet, while the card is up.
    async loadMusic() {
        try {
            const {url, program} = await QuillmoorLoading.musicModule();
            QuillmoorMusic.program = program;
            if (this.test.enabled) QuillmoorMusic.moduleUrl = url;
            else await QuillmoorMusic.prepareSound(url, QuillmoorLoading.soundProblem());
            if (QuillmoorMusic.problem) this.cardMessage('No sound: ' + QuillmoorMusic.problem + '. The show plays silently.');
            this.musicReady = true;
            this.ready();
        } catch (error) {
            this.fail('The show could not load its music: ' + (error && error.message || error));
        }
    },

    cardMessage(text) { QuillmoorCards.message(text); },

    // The largest 4:3 picture the stage holds, in device pixels, on whole device pixels.
    fit() {
        const stage = this.element('stage');
        const ratio = window.devicePixelRatio || 1;
        const width = stage.clientWidth, height = stage.clientHeight;
        const size = QuillmoorScale.size(width, height, ratio);
        this.painter.resize(size.width, size.height);
        const style = this.canvas.style;
        style.position = 'absolute';
        style.width = size.cssWidth + 'px';
        style.height = size.cssHeight + 'px';
        style.left = Math.floor((width * ratio - size.width) / 2) / ratio + 'px';
        style.top = Math.floor((height * ratio - size.height) / 2) / ratio + 'px';
        if (this.presented) this.painter.paint(null);
    },

    // Everything has loaded: with sound the worklet makes the show's module ahead, and
    // the program's memory is kept as it is before any run (Watch again puts it
    // back), so that the click has only the sound to start and the show to run.
    async ready() {
        if (this.state !== 'loading' || !this.programReady || !this.musicReady || this.readying) return;
        this.readying = true;
        if (!this.test.enabled) {
            const at = _WebModuleBytes();
            await QuillmoorMusic.prepareModule(HEAPU8.slice(at, at + _WebModuleSize()));
            if (this.state !== 'loading') return;
        }
        this.startMemory = HEAPU8.slice();
        this.startStack = stackSave();
        this.state = 'ready';
        this.readyAt = performance.now();
        if (this.test.enabled) {
            QuillmoorCards.hideAll();
            this.run(['--test', this.test.seed]);
            return;
        }
        QuillmoorCards.ready();
    },

    async start() {
        if (this.state !== 'ready') return;
        this.state = 'starting';
        this.clickedAt = performance.now();
        await QuillmoorMusic.startSound();  // asks for the resume at once, inside the click
        if (QuillmoorMusic.problem) this.message('No sound: ' + QuillmoorMusic.problem + '. The show plays silently.');
        QuillmoorCards.hideAll();
        this.run([]);
    },

    // Watch again: the program as it was before its first run (its memory and stack
    // as they were then), the sound readied again, the show started afresh.
    async again() {
        if (this.state !== 'ended') return;
        this.state = 'starting';
        this.clickedAt = performance.now();
        if (!this.test.enabled) {
            if (!QuillmoorMusic.node && !QuillmoorMusic.problem)
                await QuillmoorMusic.prepareSound(QuillmoorMusic.moduleUrl, QuillmoorLoading.soundProblem());
            await QuillmoorMusic.startSound();
            this.message(QuillmoorMusic.problem ? 'No sound: ' + QuillmoorMusic.problem + '. The show plays silently.' : '');
        }
        QuillmoorCards.hideAll();
        this.scenes = [];
        this.console = [];
        this.element('console').textContent = '';
        this.sampled = this.presented = null;
        this.skipped = 0;
        this.exitStatus = null;
        this.firstPictureAt = -1;
        this.test.hashes = [];
        this.test.done = false;
        QuillmoorViewer.reset();
        this.controlKeys.clear();
        this.run(this.test.enabled ? ['--test', this.test.seed] : []);
    },

    run(args) {
        if (this.runs > 0) {
            HEAPU8.set(this.startMemory);
            HEAPU8.fill(0, this.startMemory.length);
            stackRestore(this.startStack);
            Asyncify.state = Asyncify.State.Normal;
            Asyncify.currData = null;
        }
        QuillmoorTimer.cancel();
        ++this.runs;
        this.state = 'running';
        document.body.classList.add('running');
        this.startedAt = performance.now();
        this.framePending = false;
        if (!this.test.enabled) QuillmoorGentle.begin();
        callMain(args);
    },

    // A new picture waits: the browser's next frame presents it. No frame is asked for
    // while the picture stays the same.
    pictureChanged() {
        if (this.test.enabled || this.framePending) return;
        this.framePending = true;
        requestAnimationFrame(() => this.present());
    },

    // The browser's frame shows the newest refresh the show's display sampled.
    present() {
        this.framePending = false;
        if (this.state !== 'running') return;
        const pixels = _WebTakeNewestPicture();
        if (pixels) {
            this.pixels.set(HEAPU8.subarray(pixels, pixels + 320 * 400 * 4));
            this.painter.paint(this.pixels);
            this.presented = this.sampled;
            if (this.presented) QuillmoorViewer.presented(this.presented.number);
            if (this.firstPictureAt < 0 && this.isNonBlack()) this.firstPictureAt = performance.now();
        }
    },

    isNonBlack() {
        const data = this.pixels;
        for (let i = 0; i < data.length; i += 4) if (data[i] | data[i + 1] | data[i + 2]) return true;
        return false;
    },

    sleep(ms, wakeUp) { QuillmoorTimer.after(ms, wakeUp); },

    // The show reads every key the PC keyboard has, as its keyboard port would; the
    // page keeps from the browser only the keys the show acts on (Escape) and its own
    // full-screen toggles. Combinations with Ctrl, Alt or Meta, Tab, the function keys
    // and the browser's own keys stay the browser's.
    key(event, pressed) {
        if (this.state !== 'running' || this.test.enabled) return;
        const toggle = event.code === 'F11' || (event.altKey && (event.code === 'Enter' || event.code === 'NumpadEnter'));
        if (toggle) {
            event.preventDefault();
            if (pressed && !event.repeat) this.toggleFullScreen();
            return;
        }
        if (event.ctrlKey || event.metaKey || event.altKey) return;
        // The viewer's control keys never reach the show, their releases neither.
        if (!pressed && this.controlKeys.delete(event.code)) return;
        if (pressed && QuillmoorViewer.key(event)) {
            this.controlKeys.add(event.code);
            return;
        }
        if (event.code === 'Escape') event.preventDefault();
        this.withKeyCode(event, code => _WebKeyEvent(code, pressed));
    },

    // What `call` answers given the key's DOM code as a C string on the program's stack.
    withKeyCode(event, call) {
        const stack = stackSave();
        const code = stackAlloc(64);
        stringToUTF8(event.code, code, 64);
        const answer = call(code);
        stackRestore(stack);
        return answer;
    },

    // The bar shows for two seconds after the pointer moves.
    pointerMoved() {
        document.body.classList.add('pointer');
        clearTimeout(this.pointerTimer);
        this.pointerTimer = setTimeout(() => document.body.classList.remove('pointer'), 2000);
    },

    fullScreenElement() { return document.fullscreenElement || document.webkitFullscreenElement || null; },

    toggleFullScreen() {
        if (this.fullScreenElement()) {
            const exit = document.exitFullscreen || document.webkitExitFullscreen;
            if (exit) Promise.resolve(exit.call(document)).catch(() => {});
            return;
        }
        const stage = this.element('stage');
        const request = stage.requestFullscreen || stage.webkitRequestFullscreen;
        if (!request) {
            this.message('This browser cannot show a page in full screen.');
            return;
        }
        Promise.resolve(request.call(stage)).catch(error => this.message('Full screen refused: ' + error.message));
    },

    graphicsMode(on) {
        this.canvas.style.visibility = on ? 'visible' : 'hidden';
        if (!on) {
            // The text screen is the end card's slogan.
            this.pixels.fill(0);
            if (this.fullScreenElement()) this.toggleFullScreen();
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

    sceneStarted(name, refresh, lost, retracesSeen) {
        this.scene = name;
        this.scenes.push({name, refresh: refresh >= 0 ? refresh : (this.sampled ? this.sampled.number + 1 : 0),
                          musicFrame: QuillmoorMusic.musicFrame(), music: this.musicPosition(),
                          at: performance.now() - this.startedAt,
                          skipped: this.skipped, lost, retracesSeen, clock: QuillmoorMusic.clockDetail()});
    },

    // musicFrame: the music heard when the refresh's pulse started (the sample may come a little later).
    refreshSampled(number, lateMs, changed, retracesSeen) {
        if (!QuillmoorViewer.paused) QuillmoorMusic.refreshSampled();
        if (this.sampled && number > this.sampled.number + 1) this.skipped += number - this.sampled.number - 1;
        const scene = this.scenes[this.scenes.length - 1];
        if (changed && scene && !scene.firstChange && number >= scene.refresh)
            scene.firstChange = {refresh: number, skipped: this.skipped, retracesSeen};
        const heard = QuillmoorMusic.musicFrame();
        this.sampled = {number, musicFrame: heard < 0 ? -1 : Math.max(0, heard - Math.round(lateMs * 44.1)),
                        at: performance.now() - this.startedAt, skipped: this.skipped, retracesSeen};
        // A seek's target that shows what the program's blank start shows is a black picture.
        if (this.restarted && !changed) this.presentBlack();
        this.restarted = false;
        // A refresh after a seek's target: the target has been on the canvas, or never will be (a hidden tab).
        if (number > QuillmoorViewer.target) QuillmoorViewer.presented(number);
    },

    presentBlack() {
        for (let i = 0; i < this.pixels.length; i += 4) this.pixels.set([0, 0, 0, 255], i);
        this.painter.paint(this.pixels);
        this.presented = this.sampled;
        QuillmoorViewer.presented(this.presented.number);
    },

    // A viewer's seek: the program afresh, as for Watch again, run hidden up to refresh
    // `refresh` and on from there, or held on it when `paused`. The picture on the
    // canvas stays until the target's comes; the sound stops until then.
    restartAt(refresh, paused) {
        if (this.state !== 'running') return;
        QuillmoorMusic.post({type: 'stop'});
        QuillmoorMusic.toPlay = false;
        QuillmoorMusic.resume();
        this.scenes = [];
        this.console = [];
        this.sampled = null;
        this.skipped = 0;
        this.restarted = true;
        this.run(['--seek', String(refresh), ...(paused ? ['--paused'] : [])]);
    },

    // A paused seek shows its target: the program waits there for the next control, in silence.
    heldPaused() { QuillmoorMusic.suspend(); },

    // Escape while paused: the show ends at once, with nothing printed.
    endHeld() {
        QuillmoorTimer.cancel();
        QuillmoorMusic.post({type: 'stop'});
        if (QuillmoorMusic.renderer) QuillmoorMusic.renderer.stop();
        this.graphicsMode(false);
        this.ended(0);
    },

    ended(status) {
        this.state = 'ended';
        QuillmoorViewer.reset();
        this.exitStatus = status;
        this.test.done = this.test.enabled;
        document.body.classList.remove('running');
        if (status !== 0) this.message('The show ended with an error.');
        QuillmoorCards.showEnd(this.console);
    },

    // The test mode's seed was refused (the program reads it as the headless one does).
    refused(text) {
        this.fail('The test mode cannot start: ' + text + '.');
    },

    // For the page's tests: the music position the show read last, or null.
    musicPosition() {
        const packed = this.state === 'loading' ? -1 : _WebShowMusicPosition();
        return packed < 0 ? null : {position: packed >> 8, row: packed & 255};
    },

    // For the page's tests: whether the temporary module file is in the in-memory file system.
    moduleFileLeft() { return FS.analyzePath('/ripperss.uck').exists; },

    // For the page's tests: the presented 320x400 RGBA pixels, base64, with the refresh they show.
    picture() {
        const bytes = this.pixels;
        let text = '';
        for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
        return {refresh: this.presented, skipped: this.skipped, rgba: btoa(text)};
    },

    fail(text) {
        if (this.state === 'failed') return;  // the first reason is the one to tell
        this.state = 'failed';
        document.body.classList.remove('running');
        QuillmoorCards.cannotStart(text);
        this.message(text);
    },
};
window.quillmoor = QuillmoorPage;

Module['noInitialRun'] = true;
Module['onRuntimeInitialized'] = () => {
    QuillmoorPage.programReady = true;
    QuillmoorPage.ready();
};
// The program's WebAssembly, counted for the card's progress and compiled as it arrives.
Module['instantiateWasm'] = (imports, receive) => {
    if (QuillmoorLoading.fatalProblem()) return {};
    QuillmoorLoading.instantiate('quillmoor.wasm', imports).then(
        result => receive(result.instance, result.module),
        error => QuillmoorPage.fail('The show could not load its program: ' + (error && error.message || error)));
    return {};
};
Module['print'] = text => console.log(text);
Module['printErr'] = text => console.warn(text);
Module['onAbort'] = what => QuillmoorPage.fail(QuillmoorLoading.fatalProblem() || 'The show could not start: ' + what);
if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', () => QuillmoorPage.init());
else QuillmoorPage.init();
