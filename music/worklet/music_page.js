// The page's side of the music player: the audio context and its worklet, readied
// while the title card is up and started on the viewer's click, or libopenmpt on
// the page's own thread when there is no sound (and in the test mode). Used by library_music.js, the functions the
// player (player_worklet.cpp) calls.
var QuillmoorMusic = {
    context: null,
    node: null,
    renderer: null,     // libopenmpt on the page's thread, rendering on demand
    moduleUrl: '',      // the music module (page-loading.js fetched it)
    program: null,      // libopenmpt.wasm, compiled (a WebAssembly.Module)
    worklet: false,     // the worklet plays the music
    problem: '',        // why there is no sound, for the page's message
    pendingLoad: null,  // resolves with the worklet's verdict on the module
    pendingPrepare: null,  // ... on the module made ahead of its load
    madeAhead: false,   // the worklet holds the show's module, made ahead of its load
    toPlay: false,      // a module is loaded in the worklet and waits for the show's first refresh
    previous: null,     // the worklet's last stamp
    firstFrame: -1,     // the context frame the music started at
    lastHeard: 0,
    cuedFrames: 0,      // a seek: the music's frame the worklet plays on from
    workletBytes: null, // the module the worklet was handed last
    renderFailed: false,  // libopenmpt on the page's thread failed: the music cannot go on
    worstStampLateMs: -Infinity,  // how long after its frame was heard a stamp came in, at worst

    // Readies the sound before the viewer's click: an audio context (held suspended
    // by the browser until a gesture) with the music worklet loaded from
    // `moduleUrl` and libopenmpt started in it. Resolves either way: without sound
    // the show plays silently, and `problem` tells why.
    async prepareSound(moduleUrl, problem) {
        this.moduleUrl = moduleUrl;
        this.problem = '';
        try {
            if (problem) throw new Error(problem);
            const context = new AudioContext({sampleRate: 44100, latencyHint: 'interactive'});
            this.context = context;
            this.lastHeard = 0;
            await context.audioWorklet.addModule(moduleUrl);
            const node = new AudioWorkletNode(context, 'quillmoor-music', {numberOfInputs: 0, outputChannelCount: [2],
                                                                          processorOptions: {program: this.program}});
            await QuillmoorMusic.within(5000, new Promise((resolve, reject) => {
                node.port.onmessage = event => event.data.type === 'ready'
                    ? resolve() : reject(new Error('the music library did not start in the audio worklet'));
            }), 'the music library did not start in time');
            node.port.onmessage = event => this.fromWorklet(event.data);
            node.connect(context.destination);
            this.node = node;
        } catch (error) {
            this.problem = String(error && error.message || error);
            this.closeSound();
        }
    },

    // Makes the module from `bytes` in the worklet ahead of the show's load, which
    // then takes it at once (libopenmpt's first module costs tens of milliseconds,
    // which would otherwise come between the click and the first picture). Resolves
    // either way: a module not made ahead is made by the load itself.
    async prepareModule(bytes) {
        const node = this.node;
        if (!node) return;
        await QuillmoorMusic.within(5000, new Promise(resolve => {
            this.pendingPrepare = resolve;
            node.port.postMessage({type: 'prepare', bytes}, [bytes.buffer]);
        }), 'the music library did not make the module in time').catch(() => {});
        this.pendingPrepare = null;
    },

    // Starts the readied sound; must be called inside the viewer's click (the resume
    // is asked for at once). Resolves either way.
    async startSound() {
        if (!this.node) return;
        try {
            await QuillmoorMusic.within(3000, this.context.resume(), 'the browser did not start the sound');
            if (this.context.state !== 'running') throw new Error('the browser did not start the sound');
            this.worklet = true;
        } catch (error) {
            this.problem = String(error && error.message || error);
            this.closeSound();
        }
    },

    within(ms, promise, message) {
        return Promise.race([promise, new Promise((_, reject) => setTimeout(() => reject(new Error(message)), ms))]);
    },

    closeSound() {
        if (this.node) this.node.disconnect();
        if (this.context) this.context.close().catch(() => {});
        this.node = this.context = null;
        this.worklet = false;
    },

    fromWorklet(message) {
        if (message.type === 'prepared') {
            this.madeAhead = message.channels >= 0;
            if (this.pendingPrepare) this.pendingPrepare(message.channels);
        } else if (message.type === 'loaded') {
            this.toPlay = message.channels >= 0;
            if (this.pendingLoad) this.pendingLoad(message.channels);
            this.pendingLoad = null;
        } else if (message.type === 'error') {
            this.workletFailed(message.message);
        } else if (message.type === 'stamp') {
            // The worklet tells only changes: the chunk before this one still had the previous stamp.
            this.worstStampLateMs = Math.max(this.worstStampLateMs, (this.heardFrame() - message.end) / 44.1);
            const previous = this.previous;
            if (previous) _WebMusicStampArrived(message.end - 64, previous.position, previous.row, previous.pattern);
            else this.firstFrame = message.end - 64;
            _WebMusicStampArrived(message.end, message.position, message.row, message.pattern);
            this.previous = message;
        }
    },

    // The worklet's libopenmpt failed: the sound ends and the page says so; the show
    // plays on silently with the music rendered on the page's own thread, as when the
    // page has no sound: from the frame heard now, or, when the worklet failed on the
    // load, from the load's start.
    workletFailed(text) {
        if (!this.node) return;
        const frame = this.firstFrame >= 0 ? Math.max(0, this.heardFrame() - this.firstFrame) + this.cuedFrames : this.cuedFrames;
        const fromStart = this.worklet ? _WebMusicWorkletFailed(frame) : 0;
        this.problem = 'the music library failed (' + text + ')';
        this.closeSound();
        QuillmoorPage.message('No sound: ' + this.problem + '. The show plays silently.');
        const bytes = this.workletBytes, pending = this.pendingLoad;
        this.pendingLoad = null;
        this.toPlay = false;
        if (pending) this.load(bytes, true).then(pending, () => pending(-1));
        else if (fromStart) this.load(bytes, true).catch(() => { this.renderFailed = true; });
    },

    // The module to libopenmpt; resolves with the channel count, or -1.
    async load(bytes, onDemand) {
        this.toPlay = false;
        this.previous = null;
        this.firstFrame = -1;
        this.cuedFrames = 0;
        if (onDemand) {
            this.renderFailed = false;
            if (!this.renderer) this.renderer = await (await import(this.moduleUrl || './quillmoor-music.js')).createRenderer(this.program);
            try {
                return this.renderer.load(bytes);
            } catch (error) {
                this.renderer = null;  // its memory cannot be trusted after a fault; a later load makes a fresh one
                throw error;
            }
        }
        this.workletBytes = bytes.slice();
        // A worklet that never answers must not hang the show: after 5 s it counts as a refusal.
        return new Promise(resolve => {
            this.pendingLoad = resolve;
            this.node.port.postMessage({type: 'load', bytes}, [bytes.buffer]);
            setTimeout(() => {
                if (this.pendingLoad !== resolve) return;
                this.pendingLoad = null;
                this.problem = 'the audio worklet did not answer';
                resolve(-1);
            }, 5000);
        });
    },

    // A seek: the worklet gets the module to render `frames` frames out of hearing
    // and plays on from there at the show's next refresh ('loaded' sets toPlay).
    cue(bytes, frames) {
        if (!this.node) return;
        this.previous = null;
        this.firstFrame = -1;
        this.cuedFrames = frames;
        this.workletBytes = bytes.slice();
        this.node.port.postMessage({type: 'load', bytes, skip: frames}, [bytes.buffer]);
    },

    // A pause: the sound stops where it is. A seek starts it again (resume).
    suspend() { if (this.context) this.context.suspend().catch(() => {}); },

    resume() { if (this.context && this.context.state === 'suspended') this.context.resume().catch(() => {}); },

    // The show's refresh after the load: the music starts with it. Started at the load
    // instead, it would run ahead of the show by however long the worklet's answer took
    // to come back and wake the show.
    refreshSampled() {
        if (!this.toPlay) return;
        this.toPlay = false;
        this.post({type: 'play'});
    },

    // Renders on demand up to `frames` since the load: 0, or -1 when libopenmpt failed
    // (the player then ends with its error). Nothing is rendered while the module is
    // still being made on the page's thread after the worklet failed.
    renderTo(frames) {
        const renderer = this.renderer;
        if (this.renderFailed) return -1;
        if (!renderer || !renderer.module) return 0;
        const base = renderer.rendered;
        try {
            if (frames > base)
                renderer.render(frames - base, null, null, (done, position, row, pattern) =>
                    _WebMusicStampArrived(base + done, position, row, pattern));
        } catch (error) {
            console.error('quillmoor: the music library failed: ' + error);
            this.renderer = null;
            this.renderFailed = true;
            return -1;
        }
        return 0;
    },

    // The context frame the listener hears now: the output timestamp (the frame at
    // the output at a moment of the page's clock) carried forward to now; where a
    // browser has none, the rendered time less the context's latencies. Never past
    // what is rendered, never going back.
    heardFrame() {
        const context = this.context;
        if (!context) return this.lastHeard;
        let seconds = NaN;
        if (context.getOutputTimestamp) {
            const stamp = context.getOutputTimestamp();
            if (stamp.performanceTime > 0)
                seconds = stamp.contextTime + Math.max(0, performance.now() - stamp.performanceTime) / 1000;
        }
        if (!(seconds >= 0)) seconds = context.currentTime - (context.baseLatency || 0) - (context.outputLatency || 0);
        seconds = Math.min(seconds, context.currentTime);
        this.lastHeard = Math.max(this.lastHeard, Math.floor(seconds * context.sampleRate));
        return this.lastHeard;
    },

    // For the page's tests: how the heard estimate stood, in milliseconds: the worst
    // stamp lateness so far, the output timestamp's context time against currentTime,
    // its age, and the latencies the context reports.
    clockDetail() {
        const context = this.context;
        if (!context) return null;
        const stamp = context.getOutputTimestamp ? context.getOutputTimestamp() : {contextTime: NaN, performanceTime: 0};
        const ms = x => Math.round(x * 10) / 10;
        return {stampLate: ms(this.worstStampLateMs), outputBehindCurrent: ms((context.currentTime - stamp.contextTime) * 1000),
                stampAge: stamp.performanceTime > 0 ? ms(performance.now() - stamp.performanceTime) : null,
                latencies: ms(((context.baseLatency || 0) + (context.outputLatency || 0)) * 1000)};
    },

    // For the page's own diagnostics: frames of the music heard so far (-1 before it starts).
    musicFrame() {
        return this.worklet && this.firstFrame >= 0 ? Math.max(0, this.heardFrame() - this.firstFrame) + this.cuedFrames : -1;
    },

    post(message) { if (this.node) this.node.port.postMessage(message); },
};
