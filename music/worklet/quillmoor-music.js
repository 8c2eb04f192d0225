// The show's music by the player's rules, over libopenmpt compiled to WebAssembly
// (chiptune3's build): the same rules as the desktop player (music/player_openmpt.cpp).
// Loaded twice: as the page's audio worklet, where it registers the processor that
// plays the music and posts a stamp whenever position or row changes; and, when
// the page has no sound or runs its test mode, as a module of the page itself,
// which renders on demand.
import createLibopenmpt from './libopenmpt.worklet.js';

export const MixingRate = 44100;
const ChunkFrames = 64;  // 1.45 ms: the resolution of the position stamps

// The show's module in one libopenmpt instance, mixed at `rate` frames a second (the
// page's is always MixingRate; the build's trimming of libopenmpt and its tests try others).
export class MusicRenderer {
    constructor(lib, rate = MixingRate) {
        this.lib = lib;
        this.rate = rate;
        this.module = 0;
        this.spare = null;  // {bytes, module}: made ahead of its load
        this.volume = 64;
        this.rendered = 0;  // frames rendered since the load
        this.chunk = lib._malloc(ChunkFrames * 4);
    }

    // The module from its file's bytes; the channel count, or -1 when libopenmpt rejects it.
    // Bytes equal to those prepared take the prepared module, which is the same as a
    // fresh one: it was made by the same steps and has rendered nothing.
    load(bytes) {
        this.stop();
        const spare = this.spare;
        this.spare = null;
        if (spare && spare.bytes.length === bytes.length && spare.bytes.every((b, i) => b === bytes[i])) this.module = spare.module;
        else {
            if (spare) this.lib._openmpt_module_destroy(spare.module);
            this.module = this.create(bytes);
        }
        if (!this.module) return -1;
        this.volume = 64;
        this.rendered = 0;
        return this.lib._openmpt_module_get_num_channels(this.module);
    }

    // Makes the module from `bytes` ahead of its load (libopenmpt's first module costs
    // tens of milliseconds); the channel count, or -1.
    prepare(bytes) {
        if (this.spare) this.lib._openmpt_module_destroy(this.spare.module);
        this.spare = null;
        const module = this.create(bytes);
        if (!module) return -1;
        this.spare = {bytes: bytes.slice(), module};
        return this.lib._openmpt_module_get_num_channels(module);
    }

    // A libopenmpt module of `bytes` set up by the player's rules, or 0.
    create(bytes) {
        const lib = this.lib;
        const data = lib._malloc(bytes.length);
        lib.HEAPU8.set(bytes, data);
        const module = lib._openmpt_module_create_from_memory2(data, bytes.length, 0, 0, 0, 0, 0, 0, 0);
        lib._free(data);
        if (!module) return 0;
        lib._openmpt_module_set_repeat_count(module, -1);               // the song never stops at its end
        this.withText('dither', text => lib._openmpt_module_ctl_set_integer(module, text, 0n));  // identical samples every run
        this.keepTickLength(module);
        return module;
    }

    // libopenmpt mixes a whole number of samples per tick, dropping the fraction: at
    // tempo 133 a tick is 2.5 / 133 s = 828.95 samples, mixed as 828, so the music
    // would run 0.11 % fast. A tempo factor that makes the mixer's tick the nearest
    // whole number instead (829) keeps every position within 0.01 % of the module's
    // own timing, and on the same frames as the desktop player.
    keepTickLength(module) {
        const exact = this.rate * 2.5 / this.lib._openmpt_module_get_current_tempo(module);
        const factor = exact / (Math.round(exact) + 0.5);
        this.withText('play.tempo_factor', text => this.lib._openmpt_module_ctl_set_floatingpoint(module, text, factor));
    }

    setVolume(volume) { this.volume = Math.min(64, Math.max(0, volume | 0)); }

    stop() {
        if (this.module) this.lib._openmpt_module_destroy(this.module);
        this.module = 0;
    }

    // Renders `frames` frames in chunks of 64, into `left` and `right` (Float32Arrays,
    // or null to discard them). After each chunk onStamp(framesDone, position, row,
    // pattern) is called, framesDone counting from the start of this call.
    render(frames, left, right, onStamp) {
        const lib = this.lib;
        for (let done = 0; done < frames;) {
            const n = Math.min(ChunkFrames, frames - done);
            if (!this.module) {
                if (left) { left.fill(0, done, done + n); right.fill(0, done, done + n); }
                done += n;
                continue;
            }
            const got = lib._openmpt_module_read_interleaved_stereo(this.module, this.rate, n, this.chunk);
            if (left) {
                // The volume scales the 16-bit samples as the desktop player does: s * volume / 64, truncated.
                const samples = new Int16Array(lib.HEAPU8.buffer, this.chunk, 2 * n);
                for (let i = 0; i < n; ++i) {
                    const l = i < got ? Math.trunc(samples[2 * i] * this.volume / 64) : 0;
                    const r = i < got ? Math.trunc(samples[2 * i + 1] * this.volume / 64) : 0;
                    left[done + i] = l / 32768;
                    right[done + i] = r / 32768;
                }
            }
            done += n;
            this.rendered += n;
            onStamp(done, lib._openmpt_module_get_current_order(this.module), lib._openmpt_module_get_current_row(this.module),
                    lib._openmpt_module_get_current_pattern(this.module));
        }
    }

    // Calls use(pointer) with `text` (ASCII) as a C string; the audio worklet's scope has no TextEncoder.
    withText(text, use) {
        const lib = this.lib;
        const at = lib._malloc(text.length + 1);
        for (let i = 0; i < text.length; ++i) lib.HEAPU8[at + i] = text.charCodeAt(i);
        lib.HEAPU8[at + text.length] = 0;
        use(at);
        lib._free(at);
    }
}

// A renderer over a fresh libopenmpt instance of `program`, libopenmpt.wasm compiled
// (a WebAssembly.Module).
export async function createRenderer(program, rate = MixingRate) {
    return new MusicRenderer(await createLibopenmpt({wasmModule: program}), rate);
}

// --- the audio worklet ---------------------------------------------------------
// Messages in: {type: 'prepare', bytes} (the module made ahead of its load, while
// the page's title card is up), {type: 'load', bytes, skip} (skip: frames rendered
// out of hearing first, for a seek; absent otherwise), {type: 'play'}, {type: 'volume', volume},
// {type: 'stop'}. A loaded module plays only from the 'play' on (the page sends it
// at the show's first refresh); until then the output is silent.
// Messages out: {type: 'ready'} or {type: 'failed'} once libopenmpt is up;
// {type: 'error', message} when libopenmpt fails on the way (it is not used again,
// and the output stays silent); {type: 'prepared', channels};
// {type: 'loaded', channels} (-1: libopenmpt rejects the module); {type: 'stamp',
// end, position, row, pattern} for the first chunk and whenever a chunk ends on a
// position, row or pattern other than the chunk before (end: its context frame).
if (typeof AudioWorkletProcessor !== 'undefined') {
    class QuillmoorMusicProcessor extends AudioWorkletProcessor {
        // processorOptions.program: libopenmpt.wasm, compiled by the page.
        constructor(options) {
            super();
            this.renderer = null;
            this.playing = false;
            this.last = '';
            this.port.onmessage = event => this.take(event.data);
            createRenderer(options.processorOptions.program).then(renderer => {
                this.renderer = renderer;
                this.port.postMessage({type: 'ready'});
            }, () => this.port.postMessage({type: 'failed'}));
        }

        take(message) {
            if (!this.renderer) return;
            if (message.type === 'load') {
                let channels = -1;
                try {
                    channels = this.renderer.load(message.bytes);
                    if (channels >= 0 && message.skip > 0) this.renderer.render(message.skip, null, null, () => {});
                } catch (error) {
                    channels = -1;
                    this.failed(error);
                }
                this.last = '';
                this.playing = false;
                this.port.postMessage({type: 'loaded', channels});
            } else if (message.type === 'prepare') {
                let channels = -1;
                try {
                    channels = this.renderer.prepare(message.bytes);
                } catch (error) {
                    this.failed(error);
                }
                this.port.postMessage({type: 'prepared', channels});
            } else if (message.type === 'play') {
                this.playing = true;
            } else if (message.type === 'volume') {
                this.renderer.setVolume(message.volume);
            } else if (message.type === 'stop') {
                this.renderer.stop();
            }
        }

        // libopenmpt failed (a trap: code this build of it leaves out, or a fault of
        // its own), so its memory cannot be trusted: it is not called again, the output
        // stays silent, and the page is told (it plays the show on silently).
        failed(error) {
            console.error('quillmoor-music: ' + error);
            this.renderer = null;
            this.port.postMessage({type: 'error', message: String(error && error.message || error)});
        }

        process(inputs, outputs) {
            const out = outputs[0];
            if (!this.renderer || !this.renderer.module || !this.playing || out.length === 0) return true;
            const left = out[0], right = out[1] || new Float32Array(left.length);
            const start = currentFrame;
            try {
                this.renderer.render(left.length, left, right, (done, position, row, pattern) => {
                    const key = position + ':' + row + ':' + pattern;
                    if (key === this.last) return;
                    this.last = key;
                    this.port.postMessage({type: 'stamp', end: start + done, position, row, pattern});
                });
            } catch (error) {
                left.fill(0);
                right.fill(0);
                this.failed(error);
            }
            return true;
        }
    }
    registerProcessor('quillmoor-music', QuillmoorMusicProcessor);
}
