// The two cards over the stage: the title card (what the show is, the flashing-light
// notice, the keys, the loading progress and the start button) and the end card
// (the slogan as the text screen shows it, "Watch again", credits, licences).
var QuillmoorCards = {
    element(id) { return document.getElementById(id); },

    progress(loaded, total) {
        const bar = this.element('progress'), text = this.element('progress-text');
        const mb = bytes => (bytes / 1e6).toFixed(bytes < 1e7 ? 2 : 1) + ' MB';
        if (total > 0) {
            bar.max = total;
            bar.value = Math.min(loaded, total);
            text.textContent = `Loading ${mb(loaded)} of ${mb(total)}`;
        } else {
            bar.removeAttribute('value');
            text.textContent = `Loading ${mb(loaded)}`;
        }
    },

    // Everything is fetched and compiled: the button starts the show.
    ready(label = 'Start the show') {
        this.element('loading').hidden = true;
        const start = this.element('start');
        start.disabled = false;
        start.textContent = label;
        start.focus();
    },

    // The page cannot run: the reason on the card, no start.
    cannotStart(text) {
        this.element('loading').hidden = true;
        const start = this.element('start');
        start.disabled = true;
        start.textContent = 'Cannot start';
        this.message(text);
    },

    message(text) { this.element('card-message').textContent = text; },

    hideAll() {
        this.element('title-card').hidden = true;
        this.element('end-card').hidden = true;
        document.body.classList.remove('ended');
    },

    // The end: the console lines the show printed (none after Escape).
    showEnd(lines) {
        this.element('title-card').hidden = true;
        this.element('slogan').textContent = lines.join('\n');
        this.element('end-card').hidden = false;
        document.body.classList.add('ended');
        this.element('again').focus();
    },
};
