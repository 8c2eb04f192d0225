// The gentle presentation's switch on the page's title card: on by default when the
// browser reports that its user prefers reduced motion, and handed to the show's
// presentation (WebSetGentle, platform/web/presentation.cpp) as the show starts,
// before its first refresh, so that every refresh is tempered from the first.
const QuillmoorGentle = {
    prefersReducedMotion() {
        return typeof matchMedia === 'function' && matchMedia('(prefers-reduced-motion: reduce)').matches;
    },

    // The page's start-up: the switch as the browser's preference says.
    install() {
        const box = document.getElementById('gentle');
        if (box) box.checked = this.prefersReducedMotion();
    },

    // The show starts: the switch's state goes to the show, and the card goes away.
    begin() {
        const box = document.getElementById('gentle');
        const on = !!(box && box.checked);
        _WebSetGentle(on ? 1 : 0);
        this.hide();
        return on;
    },

    hide() {
        const card = document.getElementById('gentle-card');
        if (card) card.hidden = true;
    },
};
