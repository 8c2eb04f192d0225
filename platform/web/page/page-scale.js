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

    // The painter for the canvas `target`: the 2D canvas's, or with `choice` 'webgl'
    // the GPU's. The 2D canvas is the default: where the browser has a GPU it draws
    // the 2D canvas there too, and where it has none, merely asking for WebGL (even
    // a context refused for want of a GPU) moves the page's drawing to the browser's
    // software GPU, which costs about three times the processor time of the whole show
    // (measured with bench/web_page_bench.mjs in headless Chromium). On a fresh canvas
    // in its place when WebGL took the first and then failed. The painter's `target`
    // is the canvas it paints.
    painter(target, choice = '') {
        try {
            if (choice === 'webgl') return new this.GlPainter(target, true);
        } catch (error) {
            console.warn('quillmoor: the 2D canvas paints the picture: ' + (error && error.message || error));
        }
        if (!target.getContext('2d', {alpha: false})) {
            const fresh = target.cloneNode(false);
            target.replaceWith(fresh);
            target = fresh;
        }
        return new this.Painter2d(target);
    },

    // Paints 320x400 RGBA bytes with the 2D canvas: the bytes onto a canvas of their
    // own, that by whole multiples (nearest neighbour) onto the target, whose backing
    // store is that enlargement; the browser's compositor takes the smooth step down
    // to the target's size on the screen (none where the size is the enlargement), so
    // the page's thread draws one blit a picture.
    Painter2d: class {
        constructor(target) {
            this.kind = '2d';
            this.target = target;
            this.context = target.getContext('2d', {alpha: false});
            this.source = document.createElement('canvas');
            this.source.width = QuillmoorScale.SourceWidth;
            this.source.height = QuillmoorScale.SourceLines;
            this.sourceContext = this.source.getContext('2d', {alpha: false});
            this.image = this.sourceContext.createImageData(this.source.width, this.source.height);
            this.shown = {width: 0, height: 0};  // the size on the screen, device pixels
        }

        resize(width, height) {
            this.shown = {width, height};
            const up = [Math.ceil(width / QuillmoorScale.SourceWidth) * QuillmoorScale.SourceWidth,
                        Math.ceil(height / QuillmoorScale.SourceLines) * QuillmoorScale.SourceLines];
            if (this.target.width !== up[0]) this.target.width = up[0];
            if (this.target.height !== up[1]) this.target.height = up[1];
            this.target.style.imageRendering = up[0] === width && up[1] === height ? 'pixelated' : 'auto';
        }

        paint(rgba) {
            if (rgba) {
                this.image.data.set(rgba);
                this.sourceContext.putImageData(this.image, 0, 0);
            }
            this.context.imageSmoothingEnabled = false;
            this.context.drawImage(this.source, 0, 0, this.target.width, this.target.height);
        }

        // For the page's tests: the backing store's pixels, top line first.
        read() {
            const {width, height} = this.target;
            return {width, height, data: this.context.getImageData(0, 0, width, height).data};
        }
    },

    // Paints with WebGL: the bytes go up as a 320x400 texture and the GPU scales them,
    // each output pixel blending the texels where the whole-multiple enlargement
    // would have it (the same two steps as the 2D painter, in one).
    GlPainter: class {
        constructor(target, withoutGpu) {
            const gl = target.getContext('webgl', {alpha: false, antialias: false, depth: false, premultipliedAlpha: false,
                                                   failIfMajorPerformanceCaveat: !withoutGpu});
            if (!gl) throw new Error(withoutGpu ? 'no WebGL' : 'no WebGL on a GPU');
            this.kind = 'webgl';
            this.target = target;
            this.gl = gl;
            this.shown = {width: 0, height: 0};
            const shader = (type, source) => {
                const s = gl.createShader(type);
                gl.shaderSource(s, source);
                gl.compileShader(s);
                if (!gl.getShaderParameter(s, gl.COMPILE_STATUS)) throw new Error(gl.getShaderInfoLog(s));
                return s;
            };
            const program = gl.createProgram();
            gl.attachShader(program, shader(gl.VERTEX_SHADER, `
                attribute vec2 corner;
                void main() { gl_Position = vec4(corner, 0.0, 1.0); }`));
            gl.attachShader(program, shader(gl.FRAGMENT_SHADER, `
                precision highp float;
                uniform sampler2D picture;
                uniform vec2 size;   // 320, 400
                uniform vec2 scale;  // the whole multiples the enlargement would take
                uniform vec2 exact;  // 1 along an axis the output is that whole multiple of
                uniform vec2 canvasSize;  // in device pixels
                void main() {
                    // From the pixel's own position (not an interpolated one, which may differ
                    // by a rounding between the two triangles): each column and line alike.
                    vec2 at = vec2(gl_FragCoord.x, canvasSize.y - gl_FragCoord.y) / canvasSize;
                    vec2 texel = at * size, whole = floor(texel), centre = texel - whole - 0.5;
                    vec2 plateau = 0.5 - 0.5 / scale;
                    vec2 within = mix((centre - clamp(centre, -plateau, plateau)) * scale + 0.5, vec2(0.5), exact);
                    // The smooth step by hand between texel centres (the texture is sampled
                    // nearest), so that a whole-multiple axis takes its texel's colour exactly.
                    vec2 p = whole + within - 0.5, first = floor(p), f = p - first;
                    vec2 a = (first + 0.5) / size, b = (first + 1.5) / size;
                    vec4 top = mix(texture2D(picture, a), texture2D(picture, vec2(b.x, a.y)), f.x);
                    vec4 bottom = mix(texture2D(picture, vec2(a.x, b.y)), texture2D(picture, b), f.x);
                    gl_FragColor = mix(top, bottom, f.y);
                }`));
            gl.linkProgram(program);
            if (!gl.getProgramParameter(program, gl.LINK_STATUS)) throw new Error(gl.getProgramInfoLog(program));
            gl.useProgram(program);
            gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
            gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 1, -1, -1, 1, 1, 1]), gl.STATIC_DRAW);
            const corner = gl.getAttribLocation(program, 'corner');
            gl.enableVertexAttribArray(corner);
            gl.vertexAttribPointer(corner, 2, gl.FLOAT, false, 0, 0);
            gl.bindTexture(gl.TEXTURE_2D, gl.createTexture());
            for (const [name, value] of [[gl.TEXTURE_MIN_FILTER, gl.NEAREST], [gl.TEXTURE_MAG_FILTER, gl.NEAREST],
                                         [gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE], [gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE]])
                gl.texParameteri(gl.TEXTURE_2D, name, value);
            const sw = QuillmoorScale.SourceWidth, sl = QuillmoorScale.SourceLines;
            gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, sw, sl, 0, gl.RGBA, gl.UNSIGNED_BYTE, null);
            gl.uniform2f(gl.getUniformLocation(program, 'size'), sw, sl);
            this.scale = gl.getUniformLocation(program, 'scale');
            this.exact = gl.getUniformLocation(program, 'exact');
            this.output = gl.getUniformLocation(program, 'canvasSize');
        }

        resize(width, height) {
            const gl = this.gl;
            this.shown = {width, height};
            if (this.target.width !== width) this.target.width = width;
            if (this.target.height !== height) this.target.height = height;
            gl.viewport(0, 0, width, height);
            const across = width / QuillmoorScale.SourceWidth, down = height / QuillmoorScale.SourceLines;
            gl.uniform2f(this.scale, Math.ceil(across), Math.ceil(down));
            gl.uniform2f(this.exact, Number.isInteger(across) ? 1 : 0, Number.isInteger(down) ? 1 : 0);
            gl.uniform2f(this.output, width, height);
        }

        paint(rgba) {
            const gl = this.gl;
            if (rgba)
                gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, QuillmoorScale.SourceWidth, QuillmoorScale.SourceLines,
                                 gl.RGBA, gl.UNSIGNED_BYTE, rgba);
            gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
        }

        read() {
            const gl = this.gl, {width, height} = this.target;
            this.paint(null);
            const upsideDown = new Uint8Array(width * height * 4), data = new Uint8Array(width * height * 4);
            gl.readPixels(0, 0, width, height, gl.RGBA, gl.UNSIGNED_BYTE, upsideDown);
            for (let y = 0; y < height; ++y)
                data.set(upsideDown.subarray((height - 1 - y) * width * 4, (height - y) * width * 4), y * width * 4);
            return {width, height, data};
        }
    },
};
