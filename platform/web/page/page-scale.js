// The picture's size and its drawing: 320 pixels by 400 scan lines shown at 4:3,
// counted in the screen's own (device) pixels. A whole number of device pixels per
// source pixel across when that loses little of the space; otherwise, and up and
// down where a whole number rarely fits 4:3, sharply: each source pixel repeated to
// the next whole multiple, then one smooth step down to the size (as the capture
// scales), so no pixel is a different width from its neighbours by a whole device
// pixel.
var QuillmoorScale = {
    SourceWidth: 320,
    SourceLines: 400,
    // A whole multiple across is taken when it keeps at least this share of the width.
    WholeShare: 7 / 8,

    // The picture in a space of `width` x `height` CSS pixels at `ratio` device pixels
    // each: {width, height} in device pixels (4:3, width a multiple of 4) and the CSS size.
    size(width, height, ratio) {
        const r = ratio > 0 ? ratio : 1;
        const room = Math.floor(Math.min(width * r, height * r * 4 / 3));
        let w = Math.floor(room / 4) * 4;
        const whole = Math.floor(room / this.SourceWidth) * this.SourceWidth;
        if (whole > 0 && whole >= this.WholeShare * room) w = whole;
        w = Math.max(w, 4);
        const h = w * 3 / 4;
        return {width: w, height: h, cssWidth: w / r, cssHeight: h / r};
    },

    // Draws the 320x400 `source` canvas onto `target` (sized in device pixels).
    Painter: class {
        constructor(target) {
            this.target = target;
            this.context = target.getContext('2d', {alpha: false});
            this.step = null;  // the canvas of whole multiples, when the size needs one
        }

        resize(width, height) {
            if (this.target.width !== width) this.target.width = width;
            if (this.target.height !== height) this.target.height = height;
            const sw = QuillmoorScale.SourceWidth, sl = QuillmoorScale.SourceLines;
            const up = [Math.ceil(width / sw) * sw, Math.ceil(height / sl) * sl];
            if (up[0] === width && up[1] === height) {
                this.step = null;
            } else {
                this.step = this.step || document.createElement('canvas');
                this.step.width = up[0];
                this.step.height = up[1];
                this.stepContext = this.step.getContext('2d', {alpha: false});
                this.stepContext.imageSmoothingEnabled = false;
            }
            this.context.imageSmoothingEnabled = false;
        }

        paint(source) {
            const {width, height} = this.target;
            if (!this.step) {
                this.context.imageSmoothingEnabled = false;
                this.context.drawImage(source, 0, 0, width, height);
                return;
            }
            this.stepContext.drawImage(source, 0, 0, this.step.width, this.step.height);
            this.context.imageSmoothingEnabled = true;
            this.context.imageSmoothingQuality = 'high';
            this.context.drawImage(this.step, 0, 0, width, height);
        }
    },
};
