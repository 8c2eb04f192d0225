// The show's sleeps. In a visible tab the page's own timer serves. A hidden tab's
// timers are held to about one a second, which would let the show draw one frame a
// second and fall behind its clock; a dedicated worker's timers are not held, so a
// hidden tab sleeps through a worker and the show keeps time, skipping only the
// refreshes it cannot draw. Either way the wake comes back as a message task, never
// from a timer set by a timer (those are held to 4 ms or more).
var QuillmoorTimer = {
    worker: null,
    pending: null,  // the wake of the sleep under way
    held: false,    // a pause holds the sleep under way: it wakes no more
    wakes: 0,       // for the page's tests: sleeps ended by the worker
    fired: 0,       // for the page's measures: sleeps ended

    // Calls `wake` after at least `ms` milliseconds (0: once the page's events have run).
    after(ms, wake) {
        this.pending = wake;
        if (ms > 0 && document.hidden && this.ensureWorker()) {
            this.worker.postMessage(ms);
            return;
        }
        if (!this.channel) {
            this.channel = new MessageChannel();
            this.channel.port1.onmessage = () => this.fire();
        }
        if (ms <= 0) this.channel.port2.postMessage(0);
        else setTimeout(() => this.channel.port2.postMessage(0), Math.ceil(ms));
    },

    // A pause: the sleep under way is held; false when there is none to hold (the
    // show waits for something else, such as its music's verdict).
    hold() {
        if (!this.pending) return false;
        this.held = true;
        return true;
    },

    // The program starts afresh: the wake of its last run must never come.
    cancel() {
        this.pending = null;
        this.held = false;
    },

    fire() {
        if (this.held) return;
        const wake = this.pending;
        this.pending = null;
        if (wake) {
            ++this.fired;
            wake();
        }
    },

    ensureWorker() {
        if (this.worker) return true;
        if (this.workerFailed || typeof Worker === 'undefined') return false;
        try {
            const source = 'onmessage = event => setTimeout(() => postMessage(0), Math.ceil(event.data));';
            this.worker = new Worker(URL.createObjectURL(new Blob([source], {type: 'text/javascript'})));
            this.worker.onmessage = () => { ++this.wakes; this.fire(); };
            return true;
        } catch {
            this.workerFailed = true;
            return false;
        }
    },
};
