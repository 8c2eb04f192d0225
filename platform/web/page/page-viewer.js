// The viewer's controls on the page, as a video player has them: the keys (Space,
// the arrows, Page Up and Down, Home; "." and "," and Escape while paused), the
// seek bar under the picture with a mark at each scene's start, the pause button,
// and touch (a tap pauses or resumes, a swipe goes five seconds on or back). Where
// a control takes the viewer is the program's own rule (WebApplyViewerControl,
// platform/web/viewer.cpp); a seek starts the program afresh at the refresh sought
// (QuillmoorPage.restartAt), which shows exactly the uninterrupted show's picture
// there. A pause holds the show where it is: the sleep under way is not woken, the
// sound is suspended. Nothing here runs while no control is used.
var QuillmoorViewer = {
    // The control numbers of the program's rules (ViewerControl).
    Control: {PauseResume: 0, StepForward: 1, StepBack: 2, Forward: 3, Back: 4, NextScene: 5, SceneStart: 6,
              Home: 7, SeekTo: 8, Escape: 9},
    table: {marks: [], lastRefresh: 0},  // where the scenes start (scene-table.js)
    paused: false,
    target: -1,       // a seek's refresh until the page has presented it
    dragging: null,   // the refresh the seek bar is held at, while pressed
    touch: null,      // the touch under way: where and when it began
    shownTimer: 0,

    element(id) { return document.getElementById(id); },

    install() {
        if (typeof QuillmoorSceneTable !== 'undefined') this.table = QuillmoorSceneTable;
        const seek = this.element('seek');
        seek.setAttribute('aria-valuemax', String(this.table.lastRefresh));
        const marks = this.element('seek-marks');
        const starts = new Set();
        for (const mark of this.table.marks) {
            if (starts.has(mark.refresh)) continue;  // a credit page starts with its scene
            starts.add(mark.refresh);
            const tick = document.createElement('span');
            tick.className = 'seek-mark';
            tick.style.left = this.share(mark.refresh) * 100 + '%';
            marks.appendChild(tick);
        }
        this.element('pause').addEventListener('click', () => this.control(this.Control.PauseResume));
        // Pressed, the bar follows the pointer; let go, it seeks there.
        seek.addEventListener('pointerdown', event => {
            if (event.button !== 0) return;
            seek.setPointerCapture(event.pointerId);
            this.dragging = this.refreshAtPointer(event);
            this.update();
        });
        seek.addEventListener('pointermove', event => {
            const refresh = this.refreshAtPointer(event);
            this.showAt(refresh);
            if (this.dragging === null) return;
            this.dragging = refresh;
            this.update();
        });
        seek.addEventListener('pointerup', event => {
            if (this.dragging === null) return;
            const refresh = this.refreshAtPointer(event);
            this.dragging = null;
            this.control(this.Control.SeekTo, refresh);
        });
        seek.addEventListener('pointercancel', () => { this.dragging = null; });
        seek.addEventListener('pointerleave', () => { this.element('seek-name').textContent = ''; });
        const stage = this.element('stage');
        stage.addEventListener('pointerdown', event => this.touchStart(event));
        stage.addEventListener('pointerup', event => this.touchEnd(event));
        stage.addEventListener('pointercancel', () => { this.touch = null; });
    },

    share(refresh) { return this.table.lastRefresh > 0 ? refresh / this.table.lastRefresh : 0; },

    // The refresh on screen: a seek's target until it is presented, else the newest sampled.
    shown() {
        if (this.target >= 0) return this.target;
        const sampled = QuillmoorPage.sampled;
        return sampled ? Math.max(0, sampled.number) : 0;
    },

    // The scene running at `refresh`: the last mark at or before it.
    sceneAt(refresh) {
        let name = '';
        for (const mark of this.table.marks) if (mark.refresh <= refresh) name = mark.name;
        return name;
    },

    time(refresh) {
        const seconds = Math.floor(refresh * 359200 / 25175000);
        return Math.floor(seconds / 60) + ':' + String(seconds % 60).padStart(2, '0');
    },

    // Key presses that are controls are the viewer's and never reach the show; true
    // when the press was taken. A button keeps its own Space (it clicks the button).
    key(event) {
        if (event.target instanceof HTMLButtonElement && event.code === 'Space') return true;
        const control = QuillmoorPage.withKeyCode(event, code => _WebViewerControlOfKey(code, this.paused ? 1 : 0));
        if (control < 0) return false;
        event.preventDefault();
        this.control(control);
        return true;
    },

    // A control, by the program's rules; true when it did something.
    control(control, seekTarget = 0) {
        const page = QuillmoorPage;
        if (page.state !== 'running' || page.test.enabled) return false;
        this.reveal();
        const shown = this.shown();
        const stack = stackSave();
        const starts = stackAlloc(8 * this.table.marks.length + 8);
        this.table.marks.forEach((mark, i) => { HEAPF64[(starts >> 3) + i] = mark.refresh; });
        const answer = _WebApplyViewerControl(control, shown, this.paused ? 1 : 0, seekTarget, starts,
                                              this.table.marks.length, this.table.lastRefresh);
        const [used, paused, stepForward, quit, seekTo] = HEAPF64.subarray(answer >> 3, (answer >> 3) + 5);
        stackRestore(stack);
        if (!used) return false;
        if (quit) {
            this.paused = false;
            page.endHeld();
        } else if (seekTo >= 0) {
            this.seek(seekTo, paused !== 0);
        } else if (stepForward) {
            this.seek(shown + 1, true);
        } else if (paused && !this.paused) {
            this.pause();
        } else if (!paused && this.paused) {
            this.seek(shown + 1, false);  // resumed: the next refresh, as if never paused
        }
        this.update();
        return true;
    },

    // Holds the show on the refresh it shows now; while a seek is still under way,
    // that seek stays paused on its target instead.
    pause() {
        if (this.target >= 0 || !QuillmoorTimer.hold()) {
            this.seek(this.shown(), true);
            return;
        }
        this.paused = true;
        QuillmoorMusic.suspend();
        QuillmoorPage.present();  // the newest sampled refresh, on the canvas at once
        document.body.classList.add('paused');
    },

    seek(refresh, paused) {
        refresh = Math.min(refresh, this.table.lastRefresh);  // a resume on the last refresh shows it again
        this.paused = paused;
        this.target = refresh;
        document.body.classList.toggle('paused', paused);
        QuillmoorPage.restartAt(refresh, paused);
    },

    // The page presented refresh `number` (QuillmoorPage calls this).
    presented(number) {
        if (this.target >= 0 && number >= this.target) this.target = -1;
    },

    // The show has ended or starts afresh from its beginning: no control is under way.
    reset() {
        this.paused = false;
        this.target = -1;
        this.dragging = null;
        document.body.classList.remove('paused');
        this.update();
    },

    // The bar shows for a while after a control, as after a pointer move, and all
    // the time while paused; its position follows the show only while it shows.
    reveal() {
        QuillmoorPage.pointerMoved();
        this.update();
        clearInterval(this.shownTimer);
        this.shownTimer = setInterval(() => {
            if (!document.body.classList.contains('pointer') && !this.paused) {
                clearInterval(this.shownTimer);
                return;
            }
            this.update();
        }, 250);
    },

    update() {
        const shown = this.dragging === null ? this.shown() : this.dragging;
        const seek = this.element('seek');
        seek.setAttribute('aria-valuenow', String(shown));
        seek.setAttribute('aria-valuetext', `${this.time(shown)}, ${this.sceneAt(shown)}`);
        const at = this.share(shown) * 100 + '%';
        this.element('seek-thumb').style.left = at;
        this.element('seek-played').style.width = at;
        this.element('seek-time').textContent = `${this.time(shown)} / ${this.time(this.table.lastRefresh)}`;
        const pause = this.element('pause');
        pause.textContent = this.paused ? 'Play' : 'Pause';
        pause.setAttribute('aria-label', this.paused ? 'Play (Space)' : 'Pause (Space)');
    },

    // The refresh under the pointer on the bar: its share of the bar's width.
    refreshAtPointer(event) {
        const bar = this.element('seek').getBoundingClientRect();
        const share = Math.min(1, Math.max(0, (event.clientX - bar.left) / Math.max(1, bar.width)));
        return Math.round(share * this.table.lastRefresh);
    },

    // The scene at `refresh`, named above the bar where the refresh lies.
    showAt(refresh) {
        const name = this.element('seek-name');
        name.style.left = this.share(refresh) * 100 + '%';
        name.textContent = `${this.sceneAt(refresh)} · ${this.time(refresh)}`;
    },

    // Touch on the picture: a tap pauses or resumes, a swipe across goes five seconds
    // on (to the right) or back (to the left); either shows the bar.
    touchStart(event) {
        if (event.pointerType !== 'touch' || QuillmoorPage.state !== 'running') return;
        this.touch = {x: event.clientX, y: event.clientY, at: performance.now()};
        this.reveal();
    },

    touchEnd(event) {
        const touch = this.touch;
        this.touch = null;
        if (!touch || event.pointerType !== 'touch') return;
        const dx = event.clientX - touch.x, dy = event.clientY - touch.y;
        if (Math.abs(dx) >= 40 && Math.abs(dx) > 2 * Math.abs(dy)) this.control(dx > 0 ? this.Control.Forward : this.Control.Back);
        else if (Math.hypot(dx, dy) < 10 && performance.now() - touch.at < 500) this.control(this.Control.PauseResume);
    },
};
