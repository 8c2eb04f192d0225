// What the page fetches while its title card is up, with the bytes counted for the
// card's progress: the program's WebAssembly and libopenmpt's (each compiled as it
// arrives), and the music module with libopenmpt's script, turned into in-memory module addresses so that the audio
// worklet and the page's own player take them without fetching again. Also what
// the browser lacks, in the words the page tells the viewer.
var QuillmoorLoading = {
    loaded: {},  // bytes so far by file
    total: {},   // expected bytes by file (0: not told)
    onProgress: () => {},

    Messages: {
        file: 'This page must be opened through a web server, not as a file: ' +
              'python3 -m http.server in this folder serves it (then open http://localhost:8000/).',
        noWebAssembly: 'This browser cannot run WebAssembly, which the show needs.',
        insecure: 'sound needs a secure page (https, or http on localhost)',
        noWorklets: 'this browser has no audio worklets',
    },

    // Why the page cannot run at all, or ''.
    fatalProblem() {
        if (location.protocol === 'file:') return this.Messages.file;
        if (typeof WebAssembly !== 'object') return this.Messages.noWebAssembly;
        return '';
    },

    // Why there can be no sound, or ''. The audio worklet exists on secure pages only.
    soundProblem() {
        if (!window.isSecureContext) return this.Messages.insecure;
        if (typeof AudioContext === 'undefined' || typeof AudioWorkletNode === 'undefined' ||
            !('audioWorklet' in AudioContext.prototype))
            return this.Messages.noWorklets;
        return '';
    },

    progress() {
        let loaded = 0, total = 0, known = true;
        for (const name of Object.keys(this.loaded)) {
            loaded += this.loaded[name];
            if (this.total[name] > 0) total += Math.max(this.total[name], this.loaded[name]);
            else known = false;
        }
        return {loaded, total: known ? total : 0};
    },

    // The response for `url`, its body counted on the way.
    async counted(url) {
        const response = await fetch(url);
        if (!response.ok) throw new Error(`${url}: ${response.status} ${response.statusText}`);
        const name = url;
        this.loaded[name] = 0;
        this.total[name] = Number(response.headers.get('content-length')) || 0;
        this.onProgress();
        if (!response.body || typeof TransformStream === 'undefined') {
            const bytes = await response.arrayBuffer();
            this.loaded[name] = bytes.byteLength;
            this.onProgress();
            return new Response(bytes, {headers: response.headers});
        }
        const counter = new TransformStream({
            transform: (chunk, controller) => {
                this.loaded[name] += chunk.byteLength;
                this.onProgress();
                controller.enqueue(chunk);
            },
        });
        return new Response(response.body.pipeThrough(counter), {headers: response.headers});
    },

    // The program's WebAssembly, compiled while it downloads (Module.instantiateWasm).
    async instantiate(url, imports) {
        const response = await this.counted(url);
        if (WebAssembly.instantiateStreaming && /wasm/.test(response.headers.get('content-type') || ''))
            return WebAssembly.instantiateStreaming(response, imports);
        return WebAssembly.instantiate(await response.arrayBuffer(), imports);
    },

    // libopenmpt's WebAssembly, compiled while it downloads: a WebAssembly.Module.
    async compile(url) {
        const response = await this.counted(url);
        if (WebAssembly.compileStreaming && /wasm/.test(response.headers.get('content-type') || ''))
            return WebAssembly.compileStreaming(response);
        return WebAssembly.compile(await response.arrayBuffer());
    },

    // The music module's address with its import of libopenmpt pointing at the fetched
    // copy: one download for the worklet and the page's player alike.
    // Also libopenmpt's program, compiled: {url, program}.
    async musicModule() {
        const [library, music, program] = await Promise.all([
            this.counted('libopenmpt.worklet.js').then(r => r.blob()),
            this.counted('quillmoor-music.js').then(r => r.text()),
            this.compile('libopenmpt.wasm'),
        ]);
        const libraryUrl = URL.createObjectURL(new Blob([library], {type: 'text/javascript'}));
        // (In the bundle the script's name carries its content hash.)
        const source = music.replace(/(['"])\.\/libopenmpt\.worklet(\.[0-9a-f]+)?\.js\1/, JSON.stringify(libraryUrl));
        return {url: URL.createObjectURL(new Blob([source], {type: 'text/javascript'})), program};
    },
};
